/*
 * Checks the two parsers that turn script text into values: ParsePageCall for a call the program
 * runs in the page, ParseScriptObject for a JSON object. Each parameterised case pairs a call with
 * one value expected from it, under a key or as the bare argument. The plain tests cover text that
 * must be refused and how JSON's types read back.
 */
#include <gtest/gtest.h>

#include "launcher/scripted/script_values.h"

namespace orvyn::launcher {
namespace {

struct CallCase {
  const char16_t* script;
  const char16_t* function;
  const char16_t* key;  // null: the argument is a string or bare value
  const char16_t* value;
};

class PageCallParse : public ::testing::TestWithParam<CallCase> {};

TEST_P(PageCallParse, ReadsTheFunctionAndTheValueTheProgramWrote) {
  const CallCase& c = GetParam();
  const auto call = ParsePageCall(c.script);
  ASSERT_TRUE(call.has_value()) << std::string(c.script, c.script + 1);
  EXPECT_EQ(call->function, c.function);
  if (c.key == nullptr) {
    EXPECT_FALSE(call->hasObject);
    EXPECT_EQ(call->text, c.value);
  } else {
    ASSERT_TRUE(call->hasObject);
    EXPECT_EQ(call->object.Text(c.key), c.value);
  }
}

// Values come back as text whatever their type: the bare 9 reads as "9", and the array ['a','b c']
// as its items joined by a comma. An empty argument list is still a call, with empty text.
INSTANTIATE_TEST_SUITE_P(
    Calls, PageCallParse,
    ::testing::Values(
        CallCase{u"fromAppResumeInfo( {state:0,ID:9} );", u"fromAppResumeInfo", u"ID", u"9"},
        CallCase{u"fromAppLoginUrl( 'https://h:1/a/orvynlogin.html' );", u"fromAppLoginUrl",
                 nullptr, u"https://h:1/a/orvynlogin.html"},
        // The escapes the program writes into its string literals.
        CallCase{u"fromAppStartDownload( {version:'a\\'b\\\\c\\nd\\u0001',ID:3} );",
                 u"fromAppStartDownload", u"version", u"a'b\\c\nd\u0001"},
        CallCase{u"fromAppConfig( {lang:\"en\",  installedExVersions:\"1,2\",maxex:\"3\"} );",
                 u"fromAppConfig", u"installedExVersions", u"1,2"},
        CallCase{u"fromAppFinishedFileCheck( {result:'2',errlist:['a','b c']} );",
                 u"fromAppFinishedFileCheck", u"errlist", u"a,b c"},
        CallCase{u"fromAppWaitPlay( {forceFocus:1,ID:7} )", u"fromAppWaitPlay", u"forceFocus",
                 u"1"},
        CallCase{u"fromAppSvcRmd(  )", u"fromAppSvcRmd", nullptr, u""}));

TEST(PageCallParse, RefusesWhatIsNoWholeCall) {
  for (const char16_t* script :
       {u"", u"fromAppConfig", u"fromAppConfig( {lang:'en' );", u"fromAppConfig( {lang:'en} );",
        u"fromAppConfig( {lang} );", u"fromAppWarn( {} ); alert(1);",
        u"fromAppDownloadProgress( {version:'\\u12'} );"}) {
    EXPECT_FALSE(ParsePageCall(script).has_value());
  }
}

TEST(ScriptObjectParse, ReadsThePublishersJsonWithItsTypes) {
  const auto object = ParseScriptObject(
      u" {\"ok\":true,\"sid\":\"s-1\",\"maxex\":3,\"auto\":{\"pauseMs\":30},\"x\":null}");
  ASSERT_TRUE(object.has_value());
  EXPECT_EQ(object->Text(u"ok"), u"true");
  EXPECT_EQ(object->Text(u"sid"), u"s-1");
  EXPECT_EQ(object->Number(u"maxex", -1), 3);
  // The fallback comes back both for text that is no number and for a missing key.
  EXPECT_EQ(object->Number(u"sid", -1), -1);
  EXPECT_EQ(object->Number(u"missing", -1), -1);
  EXPECT_EQ(object->Text(u"x"), u"null");
}

}  // namespace
}  // namespace orvyn::launcher
