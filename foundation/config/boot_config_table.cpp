/*
 * A constant table that gives each slot of the boot configuration its key number, its name and,
 * for numbers, its default and inclusive range.
 */
#include "foundation/config/boot_config_table.h"

namespace orvyn::foundation {
namespace {

// Key numbers must agree with BootConfigKey and stay below kBootConfigSlots. Region's 1, 1, 4 mean
// default 1 and range 1 to 4.
constexpr ConfigKeyDefinition kBootKeys[] = {
    KeySection(0, "<HALCYON Boot Config File>"),
    KeySection(1, "<Version>"),
    KeyUint(2, "Version", 2, 0, kUintMax),
    KeyUint(3, "Language", 1, 0, 3),
    KeyUint(4, "Region", 1, 1, 4),
    KeyUint(5, "EulaAgreementNT", 0, 0, 1),
    KeyUint(6, "EulaAgreement", 0, 0, 1),
    KeyUint(7, "EulaAgreementExBitArray32", 0, 0, kUintMax),
    KeyUint(8, "DX11Enabled", 1, 0, 1),
    KeyUint(9, "ExPackNotShowAgain", 0, 0, 255),
    KeyUint(10, "StartupCompleted", 0, 0, 1),
    KeyUint(11, "B4EulaAgreement", 0, 0, 1),
    KeyUint(12, "BrowserType", 0, 0, 2),
    KeyUint(13, "BootVersionCheckMode", 0, 0, 2),
    KeyUint(14, "ConfigReset", 0, 0, 1),
    KeyUint(15, "StartupCharaCreation", 1, 0, 2),
    KeyUint(16, "SkipConfirmExpansionInstallDialogID", 0, 0, 255),
};

}  // namespace

std::span<const ConfigKeyDefinition> BootConfigTable() {
  return kBootKeys;
}

}  // namespace orvyn::foundation
