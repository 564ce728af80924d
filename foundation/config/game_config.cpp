/*
 * Joins the game's own keys with a character part and two control-type variants, of which one at a
 * time is linked as a child. Construction defines the keys of the parts and links them, while the
 * own keys wait for DefineKeys. The typed accessors are thin wrappers over keyed entries.
 * Gathering and spreading move values between the own keys and the linked parts.
 */
#include "foundation/config/game_config.h"

namespace orvyn::foundation {

GameConfig::GameConfig() : ConfigFile(kGameConfigSlots) {
  m_character.DefineCharacterKeys();
  m_controlTypes[0].DefineControlTypeKeys(0);
  m_controlTypes[1].DefineControlTypeKeys(1);
  LinkChild(kCharacterChildSlot, &m_character);
  // Variant 1 is linked at first, from the member's initial value.
  LinkChild(kControlTypeChildSlot, &m_controlTypes[m_selectedControlType]);
}

GameConfig::~GameConfig() {
  // The sub-configurations are members: unlink them before they go, so no pointer outlives them.
  UnlinkChild(kControlTypeChildSlot, GetChild(kControlTypeChildSlot));
  UnlinkChild(kCharacterChildSlot, &m_character);
}

void GameConfig::DefineKeys() {
  DefineKeysFromTable(*this, GameConfigTable());
}

bool GameConfig::IsValid() const {
  (void)GetCurrentEntry(GAME_KEY_CONFIG_VERSION).GetUint();
  return true;
}

void GameConfig::OnUnparsedText() {}

GameSubConfig* GameConfig::GetControlTypeConfig(int which) {
  if (which == kSelectedControlType)
    which = m_selectedControlType;
  // The stored selection is 0 or 1, so by default 2 turns into 1 and passes, while 3 or -1 gives
  // null.
  if (which != 0 && which != 1)
    return nullptr;
  return &m_controlTypes[which];
}

bool GameConfig::SelectControlType(int variant) {
  if (variant != 0 && variant != 1)
    return false;
  // The number and the linked child must change together, as gathering and spreading go by the
  // number but lookups by the link. The variant left behind keeps its values.
  m_selectedControlType = variant;
  LinkChild(kControlTypeChildSlot, &m_controlTypes[variant]);
  return true;
}

bool GameConfig::IsCutsceneMovieOpeningOn() {
  return GetEntry(GAME_KEY_CUTSCENE_MOVIE_OPENING).GetUint() == 1;
}

void GameConfig::SetCutsceneMovieOpening(bool on) {
  GetEntry(GAME_KEY_CUTSCENE_MOVIE_OPENING).SetUint(on ? 1 : 0, RANGE_RESET);
}

uint64_t GameConfig::GetLastLogin() {
  const uint64_t low = GetEntry(GAME_KEY_LAST_LOGIN0).GetUint();
  const uint64_t high = GetEntry(GAME_KEY_LAST_LOGIN1).GetUint();
  // Both halves are held in 64 bits, since shifting a 32-bit value by 32 is undefined. A low half
  // of 2 and a high half of 1 give 4294967298.
  return (high << 32) | low;
}

void GameConfig::SetLastLogin(uint64_t value) {
  GetEntry(GAME_KEY_LAST_LOGIN0).SetUint(static_cast<uint32_t>(value), RANGE_RESET);
  GetEntry(GAME_KEY_LAST_LOGIN1).SetUint(static_cast<uint32_t>(value >> 32), RANGE_RESET);
}

uint16_t GameConfig::GetWorldId() {
  // Keeps the low 16 bits: an entry holding 65537 would read as 1.
  return static_cast<uint16_t>(GetEntry(GAME_KEY_WORLD_ID).GetUint());
}

void GameConfig::SetWorldId(uint16_t worldId) {
  GetEntry(GAME_KEY_WORLD_ID).SetUint(worldId, RANGE_RESET);
}

uint8_t GameConfig::GetServiceIndex() {
  return static_cast<uint8_t>(GetEntry(GAME_KEY_SERVICE_INDEX).GetUint());
}

void GameConfig::SetServiceIndex(uint8_t index) {
  GetEntry(GAME_KEY_SERVICE_INDEX).SetUint(index, RANGE_RESET);
}

// The variant not selected takes no part here or in SpreadSubConfigValues, so switching variants
// calls for a new copy.
void GameConfig::GatherSubConfigValues() {
  CopyValuesFrom(m_character);
  CopyValuesFrom(m_controlTypes[m_selectedControlType]);
}

void GameConfig::SpreadSubConfigValues() {
  m_character.CopyValuesFrom(*this);
  m_controlTypes[m_selectedControlType].CopyValuesFrom(*this);
}

}  // namespace orvyn::foundation
