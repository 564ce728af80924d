#include "launcher/browser/webkit_browser_host.h"

#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/browser/bridge_rules.h"
#include "launcher/browser/dropped_load.h"
#include "platform/core/utf16.h"
#include "platform/ui/native_window.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/window.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr const char* HOST_WINDOW_CLASS = "ORVYNBrowserHost";

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr)
      g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

std::u16string Utf16(const char* utf8) {
  if (utf8 == nullptr)
    return {};
  glong written = 0;
  gunichar2* converted = g_utf8_to_utf16(utf8, -1, nullptr, &written, nullptr);
  if (converted == nullptr)
    return {};
  std::u16string text(reinterpret_cast<const char16_t*>(converted), static_cast<size_t>(written));
  g_free(converted);
  return text;
}

// A script's text as it was, a NUL in it included.
std::u16string Utf16OfScriptText(JSCValue* value) {
  std::u16string text;
  GBytes* bytes = value != nullptr ? jsc_value_to_string_as_bytes(value) : nullptr;
  if (bytes == nullptr)
    return text;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const std::string_view utf8(data != nullptr ? data : "", data != nullptr ? size : 0);
  for (size_t start = 0; start <= utf8.size();) {
    const size_t nul = std::min(utf8.find('\0', start), utf8.size());
    glong written = 0;
    gunichar2* piece = g_utf8_to_utf16(utf8.data() + start, static_cast<glong>(nul - start),
                                       nullptr, &written, nullptr);
    if (piece != nullptr)
      text.append(reinterpret_cast<const char16_t*>(piece), static_cast<size_t>(written));
    g_free(piece);
    if (nul == utf8.size())
      break;
    text += u'\0';
    start = nul + 1;
  }
  g_bytes_unref(bytes);
  return text;
}

// A token for one of the program's calls that no page can guess from the tokens it was given.
std::optional<std::string> NewCallToken() {
  uint8_t bytes[16];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno != EINTR)
      return std::nullopt;
    filled += got > 0 ? static_cast<size_t>(got) : 0;
  }
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string token;
  for (const uint8_t byte : bytes) {
    token += DIGITS[byte >> 4];
    token += DIGITS[byte & 0xF];
  }
  return token;
}

bool EnsureHostWindowClass() {
  static const bool registered = [] {
    platform::WindowClass hostClass;
    hostClass.name = HOST_WINDOW_CLASS;
    hostClass.procedure = platform::DefWindowProc;
    hostClass.background = platform::RGB(0, 0, 0);
    return platform::RegisterWindowClass(hostClass);
  }();
  return registered;
}

NavigationFailure ClassifyFailure(const GError* error) {
  if (error == nullptr)
    return NavigationFailure::Other;
  if (error->domain == G_RESOLVER_ERROR)
    return NavigationFailure::HostNotFound;
  if (error->domain == G_TLS_ERROR)
    return NavigationFailure::Certificate;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_CONNECTION_CLOSED:
        return NavigationFailure::CannotConnect;
      case G_IO_ERROR_TIMED_OUT:
        return NavigationFailure::TimedOut;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return NavigationFailure::HostNotFound;
      case G_IO_ERROR_NOT_FOUND:
        return NavigationFailure::ResourceNotFound;
      default:
        return NavigationFailure::Other;
    }
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return NavigationFailure::UnknownProtocol;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return NavigationFailure::ResourceNotFound;
      default:
        return NavigationFailure::Other;
    }
  }
  return NavigationFailure::Other;
}

// A failure that is no failure of the document: the load was replaced by another, or given up
// on purpose (a refused navigation, a response the view does not show).
bool IsAbandonedLoad(const GError* error) {
  if (error == nullptr)
    return false;
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
    return true;
  if (error->domain == WEBKIT_POLICY_ERROR &&
      error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
    return true;
  return error->domain == WEBKIT_PLUGIN_ERROR &&
         error->code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD;
}

// The bridge: the page's world gets window.external.user, the bridge's own world the handler; and
// the host's style sheet. False when the handler cannot be registered.
bool FillScriptStore(WebKitUserContentManager* content,
                     const std::vector<std::string>& allowedOrigins) {
  std::vector<std::string> patterns;
  for (const std::string& origin : allowedOrigins) {
    const std::string pattern = OriginPattern(origin);
    if (!pattern.empty())
      patterns.push_back(pattern);
  }
  std::vector<const char*> allowList;
  for (const std::string& pattern : patterns)
    allowList.push_back(pattern.c_str());
  allowList.push_back(nullptr);
  const bool handlerRegistered =
      webkit_user_content_manager_register_script_message_handler_in_world(content, BRIDGE_HANDLER,
                                                                           BRIDGE_WORLD) != FALSE &&
      webkit_user_content_manager_register_script_message_handler_with_reply(
          content, BRIDGE_REQUEST_HANDLER, BRIDGE_WORLD) != FALSE;
  if (!patterns.empty()) {
    WebKitUserScript* pageScript = webkit_user_script_new(
        PageWorldBridgeScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList.data(), nullptr);
    WebKitUserScript* bridgeScript = webkit_user_script_new_for_world(
        BridgeWorldScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, BRIDGE_WORLD, allowList.data(), nullptr);
    webkit_user_content_manager_add_script(content, pageScript);
    webkit_user_content_manager_add_script(content, bridgeScript);
    webkit_user_script_unref(pageScript);
    webkit_user_script_unref(bridgeScript);
  }
  WebKitUserStyleSheet* style =
      webkit_user_style_sheet_new(HostStyleSheet().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, style);
  webkit_user_style_sheet_unref(style);
  return handlerRegistered;
}

// A session of its own that leaves nothing on disk: no cookie, cache or store of one launch
// reaches the next.
WebKitWebContext* NewSession() {
  return webkit_web_context_new_ephemeral();
}

GtkWidget* NewView(WebKitWebContext* context, WebKitUserContentManager* content) {
  return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                 "user-content-manager", content, nullptr));
}

// The engine starts a page's process only for the view's first load, and the process then spends
// a good part of a second coming up. Started here, it comes up while the launcher waits: for a
// view of its own that loads an empty document and that the browser's view shares the process
// with. The browser's view itself loads nothing, so its history and what its pages see stay as
// they were. (The network process already starts with the session.)
GtkWidget* NewViewWithStartedProcess(WebKitWebContext* context, WebKitUserContentManager* content,
                                     GObjectPtr<WebKitWebView>& starter) {
  starter.reset(WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr))));
  webkit_web_view_load_uri(starter.get(), "about:blank");
  return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", starter.get(),
                                 "user-content-manager", content, nullptr));
}

}  // namespace

// What Prepare made: a session, its script store holding the bridge, and a view on them that has
// loaded nothing yet.
struct WebKitBrowserHost::Prepared {
  BrowserSettings settings;
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;
  GObjectPtr<WebKitWebView> view;
  // The view whose empty document started the page's process that `view` shares.
  GObjectPtr<WebKitWebView> starter;

  // The script store holds the bridge for the origins it was made with.
  bool Serves(const BrowserSettings& wanted) const {
    return view && settings.allowedOrigins == wanted.allowedOrigins;
  }
};

struct WebKitBrowserHost::Engine {
  WebKitBrowserHost& host;
  BrowserSite* site = nullptr;
  BrowserSettings settings;
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;
  // The host window owns the widget; this reference keeps the object valid until the engine
  // has let go of its signals, whichever goes first.
  WebKitWebView* view = nullptr;
  GObjectPtr<GTlsCertificate> authority;
  std::set<std::string> trustedHosts;
  bool errorReported = false;
  // The view is the one Prepare made.
  bool prepared = false;
  // The view that started the page's process for the prepared one; it goes with the browser.
  GObjectPtr<WebKitWebView> processStarter;
  // The load under way failed: its end is no completed document.
  bool loadFailed = false;
  // Idle sources still to run for this engine.
  std::vector<guint> pendingSources;
  // The program's last navigation was dropped by the engine and is being started again.
  bool loadingAgain = false;
  // How often the program's last navigation was started again after the engine dropped it.
  int loadsAgain = 0;
  // The program's navigations so far: a load started again belongs to the one it was begun in.
  uint64_t navigations = 0;
  // The given-up load has yet to end; a load to start again once it has.
  bool givenUpEnding = false;
  std::string resumeAfterEnd;
  // Ends the waits on the network process of this engine when it goes.
  GObjectPtr<GCancellable> waits{g_cancellable_new()};

  explicit Engine(WebKitBrowserHost& owner) : host(owner) {}
  ~Engine() {
    g_cancellable_cancel(waits.get());
    for (guint source : pendingSources)
      g_source_remove(source);
    if (content)
      g_signal_handlers_disconnect_by_data(content.get(), this);
    if (view != nullptr) {
      g_signal_handlers_disconnect_by_data(view, this);
      g_object_unref(view);
    }
  }

  bool IsLoading(WebKitWebView* loading) const {
    return loadingAgain || webkit_web_view_is_loading(loading) != FALSE;
  }

  // Runs `work` from the main loop once the engine's signal now under way has ended and `pauseMs`
  // have passed; never after the engine is gone.
  void AfterThisSignal(std::function<void(Engine&)> work, guint pauseMs = 0) {
    struct Pending {
      Engine* engine;
      std::function<void(Engine&)> work;
    };
    const guint source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, pauseMs,
        [](gpointer data) -> gboolean {
          auto* pending = static_cast<Pending*>(data);
          auto& sources = pending->engine->pendingSources;
          sources.erase(
              std::find(sources.begin(), sources.end(), g_source_get_id(g_main_current_source())));
          pending->work(*pending->engine);
          return G_SOURCE_REMOVE;
        },
        new Pending{this, std::move(work)},
        [](gpointer data) { delete static_cast<Pending*>(data); });
    pendingSources.push_back(source);
  }

  // A load given up and held back starts again, unless the program has begun another meanwhile.
  // The given-up load may still be ending (its end comes through the page's process, the answer
  // a restart waits for may come first, and the view's own loading state follows later still):
  // then it starts once that load has ended.
  void ResumeLoad(const std::string& uri, uint64_t navigation) {
    if (view == nullptr || navigation != navigations) {
      loadingAgain = false;
      return;
    }
    if (givenUpEnding) {
      resumeAfterEnd = uri;
      return;
    }
    loadingAgain = false;
    webkit_web_view_load_uri(view, uri.c_str());
  }

  // The program's navigation that the engine dropped on its own starts again after the dropped
  // load has ended (dropped_load.h); false once it has been started again enough.
  bool LoadAgain(const char* uri) {
    if (loadsAgain == LOADS_AGAIN || uri == nullptr)
      return false;
    const guint pauseMs = LoadAgainPauseMs(loadsAgain);
    ++loadsAgain;
    loadingAgain = true;
    givenUpEnding = true;
    host.m_busy = true;
    AfterThisSignal([again = std::string(uri), navigation = navigations](
                        Engine& engine) { engine.ResumeLoad(again, navigation); },
                    pauseMs);
    return true;
  }

  // The load given up for a certificate now trusted starts again once the trust has reached the
  // network process. The trust travels there on the program's own channel while a page's load
  // travels through the page's process, so a load started at once may meet the certificate still
  // untrusted; a question to the network process asked after the trust is answered after it.
  void LoadOnceTrusted(const char* uri) {
    struct Wait {
      Engine* engine;
      GObjectPtr<GCancellable> cancelled;
      std::string uri;
      uint64_t navigation;
    };
    loadingAgain = true;
    givenUpEnding = true;
    host.m_busy = true;
    auto* wait = new Wait{this, GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(waits.get()))),
                          uri, navigations};
    webkit_website_data_manager_fetch(
        webkit_web_context_get_website_data_manager(context.get()), WEBKIT_WEBSITE_DATA_COOKIES,
        waits.get(),
        [](GObject* manager, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Wait> wait(static_cast<Wait*>(data));
          GList* found = webkit_website_data_manager_fetch_finish(
              WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
          g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
          if (g_cancellable_is_cancelled(wait->cancelled.get()))
            return;
          wait->engine->ResumeLoad(wait->uri, wait->navigation);
        },
        wait);
  }

  bool IsPublisher(const char* uri) const {
    return uri != nullptr && IsPublisherDocument(uri, settings.allowedOrigins);
  }

  // The suite's timeline notes when the player sees the start or the login page.
  void RecordPageShown(const char* uri) const {
    if (!IsPublisher(uri))
      return;
    const std::string address = uri;
    const auto publisher = suite::PublisherAddresses::FromEnvironment();
    const char* page = address.rfind(publisher.LauncherPageBase(), 0) == 0 ? "start"
                       : address.rfind(publisher.LoginPage(), 0) == 0      ? "login"
                                                                           : nullptr;
    if (page != nullptr)
      suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "page-shown",
                                 suite::TimelineDetail("page", page));
  }

  // What made the page fail, on the timeline: the box the player sees says only that it did.
  static void RecordPageFailed(const std::string& detail) {
    suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "page-failed", detail);
  }

  // Reported from the main loop, never inside the engine's own signal: the site shows a box.
  void ReportFailure(const char* uri, int32_t status) {
    if (errorReported)
      return;
    errorReported = true;
    AfterThisSignal([url = Utf16(uri), status](Engine& engine) {
      if (engine.site != nullptr)
        engine.site->OnNavigateError(url, status);
    });
  }

  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                              gpointer self) {
    static_cast<Engine*>(self)->Hear(webkit_javascript_result_get_js_value(result));
  }

  // The reply, sent once this returns, tells the bridge that the program has taken the request.
  static gboolean OnScriptRequest(WebKitUserContentManager*, JSCValue* sent,
                                  WebKitScriptMessageReply*, gpointer self) {
    static_cast<Engine*>(self)->Hear(sent);
    return TRUE;
  }

  // What the page sent: a call it began, or a command's arguments with the token of the call last
  // begun in its document.
  void Hear(JSCValue* sent) {
    // The sender's document is the top one; only a publisher's may speak to the program.
    if (site == nullptr || view == nullptr || !IsPublisher(webkit_web_view_get_uri(view)))
      return;
    if (sent == nullptr || !jsc_value_is_object(sent))
      return;
    if (const std::optional<std::string> begun = TextProperty(sent, "begun")) {
      host.CallBegun(*begun);
      return;
    }
    GObjectPtr<JSCValue> texts(jsc_value_object_get_property(sent, "texts"));
    if (!texts || !jsc_value_is_array(texts.get()))
      return;
    GObjectPtr<JSCValue> length(jsc_value_object_get_property(texts.get(), "length"));
    const int32_t count = length ? jsc_value_to_int32(length.get()) : 0;
    std::vector<std::u16string> arguments;
    for (int32_t i = 0; i < count; ++i) {
      GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(texts.get(), i));
      arguments.push_back(Utf16OfScriptText(item.get()));
    }
    const std::optional<std::string> call = TextProperty(sent, "call");
    site->OnPageCommand(JoinPageArguments(arguments), call ? host.CallOfToken(*call) : 0);
  }

  static std::optional<std::string> TextProperty(JSCValue* object, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get()))
      return std::nullopt;
    GText text(jsc_value_to_string(value.get()));
    return std::string(text ? text.get() : "");
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* engine = static_cast<Engine*>(self);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        engine->loadFailed = false;
        engine->host.m_busy = true;
        break;
      case WEBKIT_LOAD_COMMITTED: {
        engine->host.ForgetCallTokens();
        if (engine->site != nullptr)
          engine->site->OnNewDocument();
        // An error page from the server is a failed navigation, as a refused connection is.
        WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
        WebKitURIResponse* response =
            resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
        const guint status =
            response != nullptr ? webkit_uri_response_get_status_code(response) : 0;
        if (status >= 400)
          engine->ReportFailure(webkit_web_view_get_uri(view), static_cast<int32_t>(status));
        break;
      }
      case WEBKIT_LOAD_FINISHED:
        if (!engine->loadFailed) {
          ++engine->host.m_documentCompleteCount;
          engine->RecordPageShown(webkit_web_view_get_uri(view));
        }
        engine->loadFailed = false;
        engine->host.m_busy = engine->IsLoading(view);
        engine->givenUpEnding = false;
        if (!engine->resumeAfterEnd.empty()) {
          engine->AfterThisSignal([uri = std::exchange(engine->resumeAfterEnd, {}),
                                   navigation = engine->navigations](Engine& later) {
            later.ResumeLoad(uri, navigation);
          });
        }
        break;
      default:
        break;
    }
  }

  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self) {
    auto* engine = static_cast<Engine*>(self);
    engine->loadFailed = true;
    engine->host.m_busy = engine->IsLoading(view);
    if (IsAbandonedLoad(error))
      return TRUE;
    if (IsLoadDroppedByEngine(error) && engine->LoadAgain(uri))
      return TRUE;
    RecordPageFailed(error == nullptr ? suite::TimelineDetail("error", "none")
                                      : suite::TimelineDetail(
                                            "error", std::string(g_quark_to_string(error->domain)) +
                                                         ":" + std::to_string(error->code)));
    engine->ReportFailure(uri, NavigationFailureStatus(ClassifyFailure(error)));
    return TRUE;  // no error page: the launcher reports and ends
  }

  // The page's own process ended under it (killed, out of memory, crashed): the document is gone
  // as surely as one that never loaded. An end the program asked for is no failure.
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
      return;
    auto* engine = static_cast<Engine*>(self);
    engine->loadFailed = true;
    engine->host.m_busy = false;
    RecordPageFailed(suite::TimelineDetail(
        "process", reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                   : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out-of-memory"
                                                                        : "ended"));
    engine->ReportFailure(webkit_web_view_get_uri(view),
                          NavigationFailureStatus(NavigationFailure::Other));
  }

  static gboolean OnTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags, gpointer self) {
    auto* engine = static_cast<Engine*>(self);
    engine->loadFailed = true;
    // The publisher's certificate may chain to the authority the suite was given; it is checked
    // here exactly as the system's authorities would check it, host name included.
    GObjectPtr<GSocketConnectable> identity(g_network_address_parse_uri(uri, 443, nullptr));
    GText host(identity
                   ? g_strdup(g_network_address_get_hostname(G_NETWORK_ADDRESS(identity.get())))
                   : nullptr);
    if (engine->authority && identity && host && engine->trustedHosts.count(host.get()) == 0 &&
        g_tls_certificate_verify(certificate, identity.get(), engine->authority.get()) == 0) {
      engine->trustedHosts.insert(host.get());
      webkit_web_context_allow_tls_certificate_for_host(engine->context.get(), certificate,
                                                        host.get());
      engine->LoadOnceTrusted(uri);
      return TRUE;
    }
    engine->host.m_busy = webkit_web_view_is_loading(view) != FALSE;
    engine->ReportFailure(uri, NavigationFailureStatus(NavigationFailure::Certificate));
    return TRUE;
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // Nothing enters the history, so there is nothing to go back or forward to.
        if (webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        // Only the web: a dropped file or a local address never opens in the launcher.
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const bool web =
            uri != nullptr && (g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "http:") ||
                               g_str_has_prefix(uri, "about:") || g_str_has_prefix(uri, "data:"));
        if (!web) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        return FALSE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        // A response the view cannot show would become a download; the launcher takes none.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        return FALSE;
      }
      default:
        return FALSE;
    }
  }

  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // no pop-up window ever opens
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                WebKitHitTestResult* hit, gpointer) {
    const bool editable = hit != nullptr && webkit_hit_test_result_context_is_editable(hit);
    return ShowsContextMenu(editable) ? FALSE : TRUE;
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
    const bool control = (event->state & GDK_CONTROL_MASK) != 0;
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    return IsSwallowedKey(event->keyval, control, alt) ? TRUE : FALSE;
  }
};

WebKitBrowserHost::WebKitBrowserHost() = default;

WebKitBrowserHost::~WebKitBrowserHost() {
  Close();
}

WebKitWebView* WebKitBrowserHost::View() const {
  return m_engine ? m_engine->view : nullptr;
}

void WebKitBrowserHost::Prepare(const BrowserSettings& settings) {
  if (m_prepared || m_engine || !platform::IsUiInitialized())
    return;
  auto prepared = std::make_unique<Prepared>();
  prepared->settings = settings;
  prepared->context.reset(NewSession());
  prepared->content.reset(webkit_user_content_manager_new());
  if (!prepared->context || !prepared->content ||
      !FillScriptStore(prepared->content.get(), settings.allowedOrigins)) {
    return;
  }
  GtkWidget* view = NewViewWithStartedProcess(prepared->context.get(), prepared->content.get(),
                                              prepared->starter);
  if (view == nullptr)
    return;
  prepared->view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  m_prepared = std::move(prepared);
}

bool WebKitBrowserHost::UsesPreparedView() const {
  return m_engine && m_engine->prepared;
}

bool WebKitBrowserHost::Create(platform::WindowHandle parent, BrowserSite& site,
                               const BrowserSettings& settings) {
  // What was prepared outlives the close of an earlier browser; it serves only the settings it
  // was made with.
  std::unique_ptr<Prepared> prepared = std::move(m_prepared);
  if (prepared && !prepared->Serves(settings))
    prepared.reset();
  Close();
  if (!platform::IsUiInitialized() || !EnsureHostWindowClass()) {
    ecs::Push(ERR_BROWSER_HOST_INIT);
    return false;
  }
  auto engine = std::make_unique<Engine>(*this);
  engine->site = &site;
  engine->settings = settings;
  if (prepared) {
    engine->context = std::move(prepared->context);
    engine->content = std::move(prepared->content);
  } else {
    engine->context.reset(NewSession());
    engine->content.reset(webkit_user_content_manager_new());
  }
  if (!engine->context || !engine->content) {
    ecs::Push(ERR_BROWSER_HOST_INIT);
    return false;
  }
  if (!settings.certificateAuthorityFile.empty()) {
    engine->authority.reset(
        g_tls_certificate_new_from_file(settings.certificateAuthorityFile.c_str(), nullptr));
  }

  platform::WindowCreation creation;
  creation.className = HOST_WINDOW_CLASS;
  creation.style = platform::WS_CHILD | platform::WS_VISIBLE;
  creation.x = BROWSER_X;
  creation.y = BROWSER_Y;
  creation.width = BROWSER_WIDTH;
  creation.height = BROWSER_HEIGHT;
  creation.parent = parent;
  const platform::WindowHandle hostWindow = platform::CreateWindow(creation);
  if (hostWindow == platform::NULL_WINDOW) {
    ecs::Push(ERR_BROWSER_HOST_WINDOW);
    return false;
  }

  g_signal_connect(engine->content.get(),
                   (std::string("script-message-received::") + BRIDGE_HANDLER).c_str(),
                   G_CALLBACK(Engine::OnScriptMessage), engine.get());
  g_signal_connect(
      engine->content.get(),
      (std::string("script-message-with-reply-received::") + BRIDGE_REQUEST_HANDLER).c_str(),
      G_CALLBACK(Engine::OnScriptRequest), engine.get());
  const bool handlerRegistered =
      prepared || FillScriptStore(engine->content.get(), settings.allowedOrigins);

  GtkWidget* viewWidget = nullptr;
  if (prepared) {
    engine->view = WEBKIT_WEB_VIEW(g_object_ref(prepared->view.get()));
    viewWidget = GTK_WIDGET(engine->view);
    engine->prepared = true;
    engine->processStarter = std::move(prepared->starter);
    prepared.reset();
  } else {
    viewWidget = NewView(engine->context.get(), engine->content.get());
    if (viewWidget == nullptr) {
      platform::DestroyWindow(hostWindow);
      ecs::Push(ERR_BROWSER_CONTROL);
      return false;
    }
    engine->view = WEBKIT_WEB_VIEW(g_object_ref_sink(viewWidget));
  }
  if (!platform::HostWidget(hostWindow, viewWidget)) {
    gtk_widget_destroy(viewWidget);
    engine.reset();
    platform::DestroyWindow(hostWindow);
    ecs::Push(ERR_BROWSER_CONTROL);
    return false;
  }
  if (!handlerRegistered) {
    engine.reset();
    platform::DestroyWindow(hostWindow);
    ecs::Push(ERR_BROWSER_EVENTS);
    return false;
  }
  WebKitWebView* view = engine->view;
  g_signal_connect(view, "load-changed", G_CALLBACK(Engine::OnLoadChanged), engine.get());
  g_signal_connect(view, "load-failed", G_CALLBACK(Engine::OnLoadFailed), engine.get());
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(Engine::OnTlsErrors),
                   engine.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(Engine::OnWebProcessTerminated),
                   engine.get());
  g_signal_connect(view, "decide-policy", G_CALLBACK(Engine::OnDecidePolicy), engine.get());
  g_signal_connect(view, "create", G_CALLBACK(Engine::OnCreate), engine.get());
  g_signal_connect(view, "context-menu", G_CALLBACK(Engine::OnContextMenu), engine.get());
  g_signal_connect(view, "key-press-event", G_CALLBACK(Engine::OnKeyPress), engine.get());

  // Dropped files never navigate the browser.
  gtk_drag_dest_unset(viewWidget);

  const GdkRGBA black{0, 0, 0, 1};
  webkit_web_view_set_background_color(view, &black);
  WebKitSettings* viewSettings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(viewSettings, FALSE);
  webkit_settings_set_enable_developer_extras(viewSettings, FALSE);
  if (!settings.userAgent.empty())
    webkit_settings_set_user_agent(viewSettings, settings.userAgent.c_str());

  m_engine = std::move(engine);
  m_hostWindow = hostWindow;
  return true;
}

void WebKitBrowserHost::Navigate(const std::u16string& url) {
  if (!m_engine || m_engine->view == nullptr)
    return;
  const std::string address = platform::Utf8FromUtf16(url);
  m_busy = true;
  m_engine->loadsAgain = 0;
  ++m_engine->navigations;
  m_engine->givenUpEnding = false;
  m_engine->resumeAfterEnd.clear();
  webkit_web_view_load_uri(m_engine->view, address.c_str());
}

std::u16string WebKitBrowserHost::ShownAddress() const {
  return m_engine && m_engine->view != nullptr ? Utf16(webkit_web_view_get_uri(m_engine->view))
                                               : std::u16string();
}

uint64_t WebKitBrowserHost::CallOfToken(const std::string& token) const {
  const auto found = m_callTokens.find(token);
  return found != m_callTokens.end() ? found->second : 0;
}

void WebKitBrowserHost::CallBegun(const std::string& token) {
  const uint64_t call = CallOfToken(token);
  if (call == 0)
    return;
  std::erase_if(m_callTokens, [call](const auto& entry) { return entry.second < call; });
}

void WebKitBrowserHost::ForgetCallTokens() {
  m_callTokens.clear();
}

bool WebKitBrowserHost::RunScript(const std::u16string& script,
                                  const std::function<void(uint64_t call)>& begun) {
  if (!m_engine || m_engine->view == nullptr)
    return false;
  WebKitWebView* view = m_engine->view;
  if (!m_engine->IsPublisher(webkit_web_view_get_uri(view)))
    return false;
  const std::optional<std::string> token = NewCallToken();
  if (!token)
    return false;
  const uint64_t call = ++m_lastCall;
  m_callTokens[*token] = call;
  if (begun)
    begun(call);
  const std::string text = ProgramCallScript(*token, platform::Utf8FromUtf16(script));
  // The page's answer is its own business: the call only has to run.
  webkit_web_view_evaluate_javascript(view, text.c_str(), static_cast<gssize>(text.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return true;
}

void WebKitBrowserHost::Close() {
  m_callTokens.clear();
  m_prepared.reset();
  if (!m_engine)
    return;
  if (m_engine->view != nullptr)
    webkit_web_view_stop_loading(m_engine->view);
  m_engine.reset();
  m_busy = false;
}

}  // namespace orvyn::launcher
