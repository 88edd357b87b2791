// Importing the CSV export of another text expander at the sizes a heavy user brings.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "core/importing/CSVImporter.h"
#include "tests/support/Fakes.h"

namespace {

// A semicolon-separated export with a German header: short phrases, addresses quoted over
// several lines, quotes inside quotes, and every fourth entry with the other tool's date,
// fill-in, clipboard or cursor macros. The same count always gives the same file.
std::string makeCsvExport(std::size_t rows) {
  static const char* const kPhrases[] = {
      "Mit freundlichen Grüßen",
      "\"Musterstraße 12\r\n12345 Musterstadt\r\nDeutschland\"",
      "Vielen Dank für Ihre Nachricht, ich melde mich so bald wie möglich.",
      "\"Unser Angebot \"\"Premium\"\" gilt bis Monatsende; Preise zzgl. MwSt.\"",
      "DE12 3456 7890 1234 5678 90",
      "Bitte überweisen Sie den Betrag innerhalb von 14 Tagen.",
      "Steuernummer 12/345/67890",
  };
  static const char* const kMacros[] = {
      "Stand: %d.%m.%Y, %H:%M Uhr",
      "\"Hallo %fill:Name%,\r\nanbei wie besprochen: %clipboard\r\n%|\"",
      "Rechnung %filltext:name=Nummer:default=1% vom %Y-%m-%d",
      "Rabatt 10 %% bis %d.%m.",
  };
  std::string file = "Kürzel;Inhalt;Bezeichnung\r\n";
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string number = std::to_string(i);
    const char* content = i % 4 == 3 ? kMacros[i / 4 % 4] : kPhrases[i % 7];
    file += "k" + number + ";" + content;
    file += ";Eintrag " + number + (i % 5 == 0 ? "" : " (Grüße)") + "\r\n";
  }
  return file;
}

void BM_ImportCsv(benchmark::State& state) {
  const std::string bytes = makeCsvExport(static_cast<std::size_t>(state.range(0)));
  textorra::testing::CountingRandomSource random;
  for (auto _ : state) {
    auto candidates = textorra::CSVImporter::candidates(bytes, random);
    benchmark::DoNotOptimize(candidates.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ImportCsv)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
