#pragma once

// The onboarding window's embedded views, made from the settings' own widgets.

#include "app/context/Permissions.h"
#include "app/onboarding/OnboardingSteps.h"
#include "app/settings/LoginItem.h"
#include "app/settings/ShortcutRecording.h"
#include "app/shell/HotkeyService.h"
#include "core/seams/Clock.h"
#include "core/seams/KeychainBackend.h"
#include "core/services/AppSettings.h"
#include "core/store/KeyringAccess.h"
#include "platform/input/ShortcutCenter.h"

namespace textorra::app {

struct OnboardingViewServices {
  // Each must outlive every view made.
  AppSettings& settings;
  KeychainBackend& keychain;
  KeyringAccess& keyring;
  const Clock& clock;
  Permissions& permissions;
  platform::ShortcutCenter& shortcuts;
  const HotkeyService& hotkeys;
  ShortcutRecording::SystemShortcuts systemShortcuts;
  const LoginItem& loginItem;
};

OnboardingViews onboardingViews(OnboardingViewServices services);

}  // namespace textorra::app
