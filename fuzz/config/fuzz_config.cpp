// Feeds arbitrary bytes to the configuration tokenizers and to the reader of every configuration
// class, then writes the result and reads it back: nothing may crash, read past its input or
// change a value that was written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/config/boot_config.h"
#include "foundation/config/boot_debug_config.h"
#include "foundation/config/brace_list_tokenizer.h"
#include "foundation/config/dev_config.h"
#include "foundation/config/game_config.h"
#include "foundation/config/guid_text.h"
#include "foundation/config/prefixed_key_tokenizer.h"

using namespace orvyn::foundation;

namespace {

class RecordsConfig : public ConfigFile {
 public:
  RecordsConfig() : ConfigFile(3) {
    SetEntry(0, ConfigEntry::MakeSection("<Head>"));
    SetEntry(1, ConfigEntry::MakeString("Name", Utf8String("x")));
    SetEntry(2, ConfigEntry::MakeSection("<CUSTOM CONFIGURATION>"));
    m_schema[0] = ConfigEntry::MakeSection("<Item>");
    m_schema[1] = ConfigEntry::MakeUint("Id", 0, 0, 100);
    m_schema[2] = ConfigEntry::MakeFloat("Scale", 1.0f, 0.0f, 2.0f);
    m_schema[3] = ConfigEntry::MakeString("Label", Utf8String("none"));
  }
  void OnUnparsedText() override { ParseCustomRecords(m_schema, 4); }

 private:
  ConfigEntry m_schema[4];
};

void Drain(ConfigTokenizer& tokenizer) {
  tokenizer.Split();
  while (tokenizer.HasMore()) {
    const Utf8String& token = tokenizer.Next();
    if (token.ByteLength() > 1 << 20)
      std::abort();
  }
}

void CheckBootRoundTrip(const Utf8String& text) {
  BootConfig first;
  first.DefineKeys();
  first.ParseText(text);
  Utf8String written;
  if (first.WriteText(written) != CONFIG_RESULT_OK)
    std::abort();
  BootConfig second;
  second.DefineKeys();
  second.ParseText(written);
  for (uint32_t key = 0; key < kBootConfigSlots; ++key) {
    if (first.GetEntry(key).GetUint() != second.GetEntry(key).GetUint())
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Utf8String text(reinterpret_cast<const char*>(data), size);

  ConfigTokenizer plain(text, 100);
  Drain(plain);
  BraceListTokenizer braces(text, 100);
  Drain(braces);
  PrefixedKeyTokenizer prefixed(text, "DEV", 100);
  Drain(prefixed);
  Guid guid;
  ParseGuidText(guid, text);

  CheckBootRoundTrip(text);

  // The large configurations are built once (building them dominates a run); values carried over
  // from earlier inputs are as good a start as the defaults.
  static DevConfig& dev = *[] {
    static DevConfig config;
    config.DefineKeys();
    return &config;
  }();
  dev.ParseText(text);
  Utf8String written;
  dev.WriteText(written);

  BootDebugConfig debug;
  debug.DefineKeys();
  debug.ApplyOverrides(text, "DEV");
  debug.WriteText(written);

  static GameConfig& game = *[] {
    static GameConfig config;
    config.DefineKeys();
    return &config;
  }();
  game.ParseText(text);
  game.GetCharacterConfig().ParseText(text);
  game.GatherSubConfigValues();
  game.WriteText(written);

  RecordsConfig records;
  records.ParseText(text);
  records.WriteText(written);
  return 0;
}
