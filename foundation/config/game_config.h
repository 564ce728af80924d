#pragma once
// GameConfig: the game client's configuration: its own keys plus a character and two
// control-type sub-configurations in the same 795-number key space. Lookups answer from the
// character part first, then from the selected control type, then from the own keys.
#include <cstdint>

#include "foundation/config/config_file.h"
#include "foundation/config/game_config_table.h"
#include "foundation/config/game_sub_config.h"

namespace orvyn::foundation {

enum GameConfigKey : uint32_t {
  GAME_KEY_GUID_VERSION = 2,
  GAME_KEY_CONFIG_VERSION = 3,
  GAME_KEY_LAST_LOGIN0 = 9,
  GAME_KEY_LAST_LOGIN1 = 10,
  GAME_KEY_WORLD_ID = 11,
  GAME_KEY_SERVICE_INDEX = 12,
  GAME_KEY_CUTSCENE_MOVIE_OPENING = 753,
  GAME_KEY_CUSTOM_CONFIGURATION = 794,
};

class GameConfig : public ConfigFile {
 public:
  static constexpr int kCharacterChildSlot = 1;
  static constexpr int kControlTypeChildSlot = 2;
  static constexpr int kSelectedControlType = 2;  // GetControlTypeConfig's "the selected one"

  // Builds and links the sub-configurations; the own slots stay empty until DefineKeys.
  GameConfig();
  ~GameConfig() override;

  void DefineKeys();
  // Reads ConfigVersion and answers true.
  bool IsValid() const override;
  // Text after the keyed part is dropped.
  void OnUnparsedText() override;

  GameSubConfig& GetCharacterConfig() noexcept { return m_character; }
  // Variant 0 or 1, or the selected one for kSelectedControlType; null otherwise.
  GameSubConfig* GetControlTypeConfig(int which);
  int GetSelectedControlType() const noexcept { return m_selectedControlType; }
  // Selects variant 0 or 1 and links it as child slot 2; false for any other value.
  bool SelectControlType(int variant);

  bool IsCutsceneMovieOpeningOn();
  void SetCutsceneMovieOpening(bool on);
  uint64_t GetLastLogin();
  void SetLastLogin(uint64_t value);
  uint16_t GetWorldId();
  void SetWorldId(uint16_t worldId);
  uint8_t GetServiceIndex();
  void SetServiceIndex(uint8_t index);

  // Copies the character and the selected control-type values into the own keys, and back.
  void GatherSubConfigValues();
  void SpreadSubConfigValues();

 private:
  GameSubConfig m_character;
  GameSubConfig m_controlTypes[2];
  int m_selectedControlType = 1;
};

}  // namespace orvyn::foundation
