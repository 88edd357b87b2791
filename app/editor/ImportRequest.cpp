/*
 * Gives each import source the German name that ends the sheet's heading, as in "3 Einträge aus
 * CSV-Datei".
 */
#include "app/editor/ImportRequest.h"

namespace textorra::app::editor {

std::string_view sourceName(ImportSource source) {
  switch (source) {
    case ImportSource::textReplacements:
      return "Textersetzungen-Datenbank";
    case ImportSource::textReplacementsFile:
      return "Textersetzungen-Datei";
    case ImportSource::csv:
      return "CSV-Datei";
  }
  return "";
}

}  // namespace textorra::app::editor
