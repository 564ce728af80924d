/*
 * Shows one page in a real WebKit view and lets a test drive it: load an address, run script, wait
 * for the commands the page sends, take a picture. WebKit's signals reach static functions that
 * pass them on to the harness, where they become load counts and a growing list of commands.
 * Nothing moves unless the main loop runs, so each wait goes through RunUntil, which turns the
 * loop until a condition holds or time runs out. A load refused for its certificate or dropped by
 * the engine may be started again, and `m_loadPending` keeps a wait from ending on the failed
 * attempt.
 */
#include "tools/publisher/ui_tests/page_harness.h"

#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <thread>

#include "launcher/browser/dropped_load.h"

namespace orvyn::tools {
namespace {

// What the launcher's host gives the page: window.external.user joins its arguments last first,
// each turned into text, and hands the text on.
constexpr const char* kRecordingBridge = R"(
Object.defineProperty(window, 'external', {value: {
  user: function () {
    const parts = Array.prototype.slice.call(arguments).reverse().map(String);
    window.webkit.messageHandlers.user.postMessage(parts.join(','));
  }
}});
)";

// The value belongs to `result` and is not released here; the text is a copy that has to be freed.
void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_to_string(value);
  static_cast<PageHarness*>(data)->OnCommand(text);
  g_free(text);
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED)
    static_cast<PageHarness*>(data)->OnLoadStarted();
  if (event == WEBKIT_LOAD_FINISHED)
    static_cast<PageHarness*>(data)->OnLoadFinished();
}

// TRUE tells WebKit that the error is dealt with, because a new load was started. FALSE leaves it
// to the default handling.
gboolean OnTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags,
                     gpointer data) {
  return static_cast<PageHarness*>(data)->TrustCertificate(certificate, uri) ? TRUE : FALSE;
}

// A load the engine dropped on its own is started again, as the launcher starts it again.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  // LoadAgain is asked only for a dropped load, so other failures do not use up its attempts.
  return launcher::IsLoadDroppedByEngine(error) && static_cast<PageHarness*>(data)->LoadAgain(uri)
             ? TRUE
             : FALSE;
}

// Filled by the callback of an asynchronous WebKit call while the caller turns the main loop.
// `done` is set on failure as well, which ends the wait; `surface` then stays null and `text`
// empty.
struct Pending {
  bool done = false;
  std::string text;
  cairo_surface_t* surface = nullptr;
};

}  // namespace

PageHarness::PageHarness(const std::string& caFile) : m_caFile(caFile) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "user");
  g_signal_connect(content, "script-message-received::user", G_CALLBACK(OnScriptMessage), this);
  // Injected at document start, so that window.external exists before the page's own scripts run.
  // Only the top frame gets it.
  WebKitUserScript* bridge =
      webkit_user_script_new(kRecordingBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  // A context of its own, so that no cache or trust decision outlives the test.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", content, nullptr));
  // The view holds its own references to the context and the content manager, so the ones from
  // their creation are given up.
  g_object_unref(context);
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The handlers keep the plain `this` pointer, so the harness must stay at its address for as
  // long as the view lives.
  g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
  g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(m_window), 1024, 576);
  gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
  // The window takes over the view, and destroying the window later releases both.
  gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
  gtk_widget_show_all(m_window);

  // A variable that is set but empty counts as not set.
  if (const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR"); folder != nullptr && *folder) {
    m_screenshotDir = folder;
  } else {
    m_screenshotDir = (std::filesystem::temp_directory_path() / "orvyn-site-screens").string();
  }
  std::error_code error;
  // The error is not thrown. If the folder cannot be made, Screenshot fails to write and returns
  // an empty path.
  std::filesystem::create_directories(m_screenshotDir, error);
}

PageHarness::~PageHarness() {
  // The timer's callback would otherwise run with a pointer to a harness that is gone.
  if (m_againSource != 0)
    g_source_remove(m_againSource);
  if (m_window != nullptr)
    gtk_widget_destroy(m_window);
  Pump(std::chrono::milliseconds(20));
}

// The launcher trusts only what the suite's certificate authority signed for the host it asked.
bool PageHarness::TrustCertificate(void* certificate, const std::string& uri) {
  GError* error = nullptr;
  // Read anew for each decision. A missing or unreadable file means no trust.
  GTlsCertificate* authority = g_tls_certificate_new_from_file(m_caFile.c_str(), &error);
  if (authority == nullptr) {
    g_clear_error(&error);
    return false;
  }
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) {
    g_object_unref(authority);
    return false;
  }
  const std::string host = g_uri_get_host(parsed) != nullptr ? g_uri_get_host(parsed) : "";
  // Only the host matters for the comparison with the certificate; the port is required by the
  // call, and nothing is connected.
  GSocketConnectable* identity = g_network_address_new(host.c_str(), 443);
  auto* peer = static_cast<GTlsCertificate*>(certificate);
  const GTlsCertificateFlags flags = g_tls_certificate_verify(peer, identity, authority);
  g_object_unref(identity);
  g_object_unref(authority);
  g_uri_unref(parsed);
  // Any flag refuses: an unknown signer, an expired certificate, or one from the right authority
  // but for another host.
  if (flags != 0)
    return false;
  // Must come before the new load, which would otherwise fail on the same certificate. The
  // exception covers this certificate and this host in the view's own context.
  webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(m_view), peer,
                                                    host.c_str());
  // The refused load still finishes; a wait for the page goes on until the trusted one has.
  m_loadPending = true;
  webkit_web_view_load_uri(m_view, uri.c_str());
  return true;
}

bool PageHarness::LoadAgain(const std::string& uri) {
  // Gives up when the attempts are used, and takes no second request while a timer is already
  // waiting.
  if (m_loadsAgain == launcher::LOADS_AGAIN || m_againSource != 0)
    return false;
  // Uses the count before it is raised, so the first attempt asks for the pause of index 0.
  const guint pauseMs = launcher::LoadAgainPauseMs(m_loadsAgain);
  ++m_loadsAgain;
  m_loadPending = true;
  // Kept in a member because the timer fires after the argument is gone.
  m_againUri = uri;
  m_againSource = g_timeout_add(
      pauseMs,
      [](gpointer data) -> gboolean {
        auto* harness = static_cast<PageHarness*>(data);
        // Cleared because this source ends with the callback; the destructor must not remove an id
        // that no longer exists.
        harness->m_againSource = 0;
        webkit_web_view_load_uri(harness->m_view, harness->m_againUri.c_str());
        return G_SOURCE_REMOVE;
      },
      this);
  return true;
}

// The condition is tested first, so one that already holds succeeds even with a limit of zero. The
// loop is turned without blocking and sleeps 2 ms when idle, which keeps the deadline in view.
bool PageHarness::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    if (!g_main_context_iteration(nullptr, FALSE))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PageHarness::Pump(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

bool PageHarness::Load(const std::string& url) {
  // Every Load starts with the full number of attempts.
  m_loadsAgain = 0;
  webkit_web_view_load_uri(m_view, url.c_str());
  return WaitForLoad();
}

bool PageHarness::WaitForLoad(std::chrono::milliseconds limit) {
  // Only a load that finishes after this point counts: with three finished so far, the fourth is
  // awaited. Call it right after the step that starts the load, before the main loop turns again.
  const std::size_t before = m_loadsFinished;
  return RunUntil(
      [&] {
        return m_loadsFinished > before && !m_loadPending && !webkit_web_view_is_loading(m_view);
      },
      limit);
}

std::string PageHarness::CurrentUrl() const {
  const gchar* uri = webkit_web_view_get_uri(m_view);
  return uri != nullptr ? uri : "";
}

std::string PageHarness::Evaluate(const std::string& script) {
  Pending pending;
  // The script has to be an expression, and its result comes back as JSON: 1 + 1 gives 2, while a
  // string keeps its quotes. A script that throws or yields undefined gives an empty text.
  const std::string wrapped = "JSON.stringify((function () { return (" + script + "); })())";
  webkit_web_view_evaluate_javascript(
      m_view, wrapped.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Pending*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value != nullptr && jsc_value_is_string(value)) {
          gchar* text = jsc_value_to_string(value);
          out->text = text;
          g_free(text);
        }
        if (value != nullptr)
          g_object_unref(value);
        g_clear_error(&error);
        out->done = true;
      },
      &pending);
  RunUntil([&] { return pending.done; }, std::chrono::seconds(10));
  return pending.text;
}

void PageHarness::Call(const std::string& script) {
  // Wraps statements into the expression Evaluate needs; the returned 0 only gives it a value.
  Evaluate("(function () { " + script + "; return 0; })()");
  Pump(std::chrono::milliseconds(30));
}

// Looks through the commands from index `from` and returns the index of the first match, or -1
// when time runs out. Passing the returned index plus one to the next wait checks that commands
// come in order.
long PageHarness::WaitForCommand(const std::function<bool(const std::string&)>& match,
                                 std::size_t from, std::chrono::milliseconds limit) {
  long found = -1;
  RunUntil(
      [&] {
        for (std::size_t i = from; i < m_commands.size(); ++i) {
          if (match(m_commands[i])) {
            found = static_cast<long>(i);
            return true;
          }
        }
        return false;
      },
      limit);
  return found;
}

long PageHarness::WaitForCommand(const std::string& exact, std::size_t from,
                                 std::chrono::milliseconds limit) {
  // The text is compared as the bridge joined it, last argument first: user('a', 'b') arrives as
  // "b,a".
  return WaitForCommand([&](const std::string& command) { return command == exact; }, from, limit);
}

bool PageHarness::WaitFor(const std::string& script, const std::string& expected,
                          std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // `expected` is compared with the JSON form, so a string must be given with its quotes. Asking
    // again each round catches values the page sets later.
    if (Evaluate(script) == expected)
      return true;
    Pump(std::chrono::milliseconds(20));
  }
  return false;
}

std::string PageHarness::Screenshot(const std::string& name) {
  // Lets the last changes paint first.
  Pump(std::chrono::milliseconds(250));
  Pending pending;
  webkit_web_view_get_snapshot(
      m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Pending*>(data);
        GError* error = nullptr;
        out->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
        g_clear_error(&error);
        out->done = true;
      },
      &pending);
  RunUntil([&] { return pending.done; }, std::chrono::seconds(10));
  // No picture within ten seconds, or a failed one, gives an empty path.
  if (pending.surface == nullptr)
    return std::string();
  const std::string path = m_screenshotDir + "/" + name + ".png";
  const bool written =
      cairo_surface_write_to_png(pending.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  // The surface belongs to this function once the callback has handed it over, so it is released
  // whether or not the file was written.
  cairo_surface_destroy(pending.surface);
  return written ? path : std::string();
}

}  // namespace orvyn::tools
