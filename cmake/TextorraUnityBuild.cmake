# Unity builds: each target compiles its sources in batches, one translation unit per
# batch, so that the heavy headers (GoogleTest, nlohmann, Qt) are parsed and their inline
# code instantiated once per batch rather than once per file.
#
# Files that cannot share a translation unit with others (helpers of the same name in
# anonymous namespaces, file-local macros, `using` directives that make names ambiguous)
# are listed in TEXTORRA_UNITY_EXCLUDED and compiled on their own.
option(TEXTORRA_UNITY_BUILD "Compile each target's sources in batches" OFF)
set(TEXTORRA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

if(TEXTORRA_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TEXTORRA_UNITY_BATCH_SIZE})
endif()

# Paths relative to the source folder.
set(TEXTORRA_UNITY_EXCLUDED
  # Helpers, constants or types of the same name as in a file before them in the target.
  app/editor/ImportCandidateList.cpp
  app/editor/ValueFieldContent.cpp
  app/forms/FormFillRowView.cpp
  app/forms/FormFillTexts.cpp
  app/onboarding/OnboardingLook.cpp
  app/onboarding/OnboardingWindow.cpp
  app/panel/TavoStatusView.cpp
  app/settings/GroupedSection.cpp
  app/settings/PrivacyTab.cpp
  core/assistant/TavoClient.cpp
  core/assistant/TavoRequestBuilder.cpp
  core/assistant/TavoResponseParser.cpp
  core/formfill/FormFillPolicy.cpp
  core/importing/MacroTranslator.cpp
  core/matching/QueryMatch.cpp
  core/matching/Ranker.cpp
  core/matching/SnippetIDGenerator.cpp
  core/picker/PanelModel.cpp
  core/placeholders/PlaceholderEngine.cpp
  core/snippets/SnippetJson.cpp
  platform/accessibility/linux/AtspiObject.cpp
  platform/accessibility/linux/AtspiSession.cpp
  platform/accessibility/linux/AtspiSubtree.cpp
  tests/app/controller/AppControllerFormFillTest.cpp
  tests/app/controller/AppControllerOwnFieldTest.cpp
  tests/app/onboarding/OnboardingWindowTest.cpp
  tests/app/panel/PanelControllerTest.cpp
  tests/app/panel/PanelTextsTest.cpp
  tests/app/panel/PanelViewTest.cpp
  tests/app/shell/ValuePreviewTest.cpp
  tests/core/formfill/FormFillPolicyTest.cpp
  tests/core/importing/TextReplacementsImporterTest.cpp
  tests/core/json/DeepNestingTest.cpp
  tests/core/matching/SnippetIndexTest.cpp
  tests/core/matching/SuggestionPolicyTest.cpp
  tests/e2e/input/KeyPanelTest.cpp
  tests/e2e/input/PasteTest.cpp
  tests/e2e/insert/PasteIntoApplicationsTest.cpp
  tests/e2e/insert/UserClipboard.cpp
  tests/e2e/shell/TrayEndToEndTest.cpp
  tests/platform/system/LockedKeyring.cpp
  tests/screenshots/PanelScenes.cpp
  # An alias `json` of nlohmann::json, which hides the core's namespace json in the files after.
  platform/system/linux/DefaultsJson.cpp
  tests/core/services/SystemHotkeyConflictTest.cpp
  # Members (or coroutine frames) of types in the file's anonymous namespace: in a batch,
  # g++ sees the file as a header and warns (subobject-linkage).
  platform/system/linux/InotifyFileWatcher.cpp
  app/editor/ImportLoader.cpp
  app/shell/UrlCommandDispatcher.cpp
  app/main/ControllerUrlTarget.cpp
  app/insert/Inserter.cpp
  app/controller/FormFillSession.cpp
  app/controller/AssistantExchange.cpp
  app/controller/PickerSession.cpp
  app/controller/AppController.cpp
  app/forms/FormReader.cpp
  app/forms/FormFiller.cpp
  app/main/ApplicationRoot.cpp
  # X11's headers define macros (None, Bool, Status, KeyPress, ...) that break Qt's
  # headers in any file after them.
  platform/accessibility/linux/AtspiAccessibility.cpp
  platform/input/KeyTable.cpp
  platform/input/ModifierMapping.cpp
  platform/input/QtKeyEvents.cpp
  platform/input/linux/X11HotkeyRegistrar.cpp
  platform/input/linux/XTestKeyStrokePoster.cpp
  platform/screens/linux/X11PanelWindow.cpp
  platform/system/linux/GnomeAccelerator.cpp
  platform/workspace/linux/X11Workspace.cpp
  platform/x11/ErrorTrap.cpp
  platform/x11/Keyboard.cpp
  platform/x11/Properties.cpp
  platform/x11/Windows.cpp
  platform/x11/X11Display.cpp
  tests/e2e/accessibility/WorkspaceEndToEndTest.cpp
  tests/e2e/app/ClipboardManager.cpp
  tests/e2e/app/WindowIconEndToEndTest.cpp
  tests/e2e/context/FirefoxEndToEndTest.cpp
  tests/e2e/faults/KeyboardGrab.cpp
  tests/e2e/faults/ProgramFaultsTest.cpp
  tests/e2e/faults/QuitFaultsTest.cpp
  tests/e2e/input/GlobalShortcutTest.cpp
  tests/e2e/insert/HeldKey.cpp
  tests/e2e/insert/KeyboardMap.cpp
  tests/e2e/insert/WindowTitle.cpp
  tests/e2e/onboarding/OnboardingEndToEndTest.cpp
  tests/e2e/panel/PickerScreenReaderTest.cpp
  tests/e2e/platform/X11ErrorTrapTest.cpp
  tests/e2e/shell/HotkeyServiceEndToEndTest.cpp
  tests/e2e/support/DesktopProbe.cpp
  tests/e2e/walk/EditorRoad.cpp
  tests/e2e/walk/FirefoxRoad.cpp
  tests/e2e/walk/FirstStartRoad.cpp
  tests/e2e/walk/FormFillRoad.cpp
  tests/e2e/walk/PickerPermissionRoad.cpp
  tests/e2e/walk/PickerRoad.cpp
  tests/e2e/walk/SettingsRoad.cpp
  tests/e2e/walk/SettingsTabsRoad.cpp
  tests/e2e/walk/UrlAndQuitRoad.cpp
  tests/e2e/walk/Walk.cpp
  tests/e2e/windows/WindowRolesEndToEndTest.cpp
  tests/platform/input/KeyTableTest.cpp
  tests/platform/input/QtKeyEventsTest.cpp
)

function(_textorra_collect_targets directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _textorra_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Marks the excluded files in every target that compiles them; runs once every target
# is defined (source properties belong to the folder of the target that uses them).
function(textorra_apply_unity_exclusions)
  if(NOT TEXTORRA_UNITY_BUILD OR NOT TEXTORRA_UNITY_EXCLUDED)
    return()
  endif()
  _textorra_collect_targets(${PROJECT_SOURCE_DIR} targets)
  list(TRANSFORM TEXTORRA_UNITY_EXCLUDED PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    set_source_files_properties(${files} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
