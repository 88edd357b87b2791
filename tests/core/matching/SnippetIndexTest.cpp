/*
 * Checks that SnippetIndex, which keeps snippets in a prepared form, gives the same answers after
 * updates as one built from the new list. Each update passes the complete new list, and the index
 * works out which entries it can keep and which it must prepare again. Most results are read
 * through searchPrepared and rankPrepared of Ranker, so the expected scores follow its rules. The
 * numbering of terms, which entries share, is also tested on its own.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/matching/Ranker.h"
#include "core/matching/SnippetIndex.h"
#include "core/matching/TextNormalizer.h"
#include "tests/core/matching/SnippetFactory.h"

namespace textorra {
namespace {

using testing::makeSnippet;

constexpr double kNow = 800'000'000;

std::vector<std::string> idsOf(const std::vector<RankedSnippet>& ranked) {
  std::vector<std::string> ids;
  for (const RankedSnippet& item : ranked) {
    ids.push_back(item.id());
  }
  return ids;
}

// The label is the one text set here, so the context part of a score comes from it alone.
InsertionContext labelled(std::string label) {
  InsertionContext context;
  context.fieldLabel = std::move(label);
  return context;
}

TEST(SnippetIndexTest, AnUnchangedEntryKeepsItsPreparedFormWhereverItMoves) {
  const Snippet konto = makeSnippet("konto", "Konto");
  const Snippet iban = makeSnippet("iban", "IBAN");
  SnippetIndex index({konto, iban});
  // The address serves as the identity of the prepared entry. The result list is gone after this
  // statement, so the pointer relies on the index keeping the entry alive; equal addresses later
  // show that it was neither copied nor rebuilt.
  const Snippet* shared = &Ranker(kNow).searchPrepared("konto", index, {}, {}).at(0).snippet();

  index.update({konto, iban});
  EXPECT_EQ(&Ranker(kNow).searchPrepared("konto", index, {}, {}).at(0).snippet(), shared);
  // "konto" moves from the first place to the last behind a new entry, so reuse must not depend on
  // the position.
  index.update({makeSnippet("neu", "Neu"), iban, konto});
  EXPECT_EQ(&Ranker(kNow).searchPrepared("konto", index, {}, {}).at(0).snippet(), shared);
}

// Whatever part of an entry changes, searching and ranking see the new entry, never the
// prepared form of the old one.
TEST(SnippetIndexTest, AChangedEntryIsPreparedAgain) {
  SnippetIndex index({makeSnippet("a", "Konto", {"bank"}, "Alter Hinweis", "g1")});
  const std::map<std::string, std::string> groups = {{"g1", "Privat"}, {"g2", "Firma"}};
  // The id stays "a" while title, tag, hint, group and value change, so an update that compared
  // ids alone would keep the old form. Each old word below belongs to one of the replaced texts,
  // and each current word to its successor.
  Snippet changed = makeSnippet("a", "Adresse", {"post"}, "Neuer Hinweis", "g2");
  changed.value = "neuer Wert";
  index.update({changed});

  const Ranker ranker(kNow);
  for (const char* old : {"konto", "bank", "alter", "privat"}) {
    EXPECT_TRUE(ranker.searchPrepared(old, index, {}, groups).empty()) << old;
  }
  for (const char* current : {"adresse", "post", "neuer", "firma"}) {
    const auto found = ranker.searchPrepared(current, index, {}, groups);
    ASSERT_EQ(found.size(), 1u) << current;
    EXPECT_EQ(found[0].snippet(), changed) << current;
  }
  EXPECT_EQ(ranker.rankPrepared(index, labelled("Adresse"), {}).at(0).score, 3);
  // Ranking still returns the entry when nothing matches, so the old title shows up as a score of
  // 0 and not as an empty list.
  EXPECT_EQ(ranker.rankPrepared(index, labelled("Konto"), {}).at(0).score, 0);

  // Only the value changed: the row must carry the new value, which is what gets inserted.
  Snippet revalued = changed;
  revalued.value = "dritter Wert";
  index.update({revalued});
  EXPECT_EQ(ranker.searchPrepared("adresse", index, {}, groups).at(0).snippet().value,
            "dritter Wert");
}

TEST(SnippetIndexTest, EntriesAddedRemovedAndReorderedRankByTheirNewPlaces) {
  SnippetIndex index({makeSnippet("a", "Konto eins"), makeSnippet("b", "Konto zwei"),
                      makeSnippet("c", "Konto drei")});
  // One update removes "b", puts "d" in front and swaps "a" and "c". Equal search scores must then
  // follow the new places.
  index.update({makeSnippet("d", "Konto vier"), makeSnippet("c", "Konto drei"),
                makeSnippet("a", "Konto eins")});
  const Ranker ranker(kNow);
  EXPECT_EQ(idsOf(ranker.searchPrepared("konto", index, {}, {})),
            (std::vector<std::string>{"d", "c", "a"}));
  // "d" gets 3 for the whole word in the label, "a" gets 0.05 + 0.5 for one recent use, and "c"
  // gets 0 and comes last although it stands before "a" in the index.
  const auto ranked = ranker.rankPrepared(index, labelled("vier"), {{"a", {1, kNow}}});
  EXPECT_EQ(idsOf(ranked), (std::vector<std::string>{"d", "a", "c"}));
  EXPECT_DOUBLE_EQ(ranked[0].score, 3);
  EXPECT_DOUBLE_EQ(ranked[1].score, 0.55);

  index.update({});
  EXPECT_TRUE(ranker.searchPrepared("konto", index, {}, {}).empty());
  EXPECT_TRUE(ranker.rankPrepared(index, labelled("vier"), {}).empty());
}

// Edited entries leave their old terms behind in the numbering; these must neither pile
// up nor disturb the scores, also in a copy that outlives the original.
TEST(SnippetIndexTest, TermsOfEditedEntriesDoNotPileUp) {
  // Held in an optional so that the original can be destroyed further down while its copy is still
  // in use.
  std::optional<SnippetIndex> index(std::in_place, std::vector{makeSnippet("a", "Konto")});
  for (int round = 0; round < 50; ++round) {
    index->update({makeSnippet("a", "Wort" + std::to_string(round)), makeSnippet("b", "IBAN")});
  }
  // The rounds bring up 52 different terms in all, but the last state needs just "wort49" and
  // "iban". The limit of 4 leaves room for a few old ones but not for growth with each edit.
  EXPECT_LE(index->terms().size(), 4u);
  SnippetIndex copy = *index;
  index.reset();
  // "a" and "b" are unchanged and can keep their prepared form, while "c" brings back "konto", a
  // term of the very first list. Its number must not clash with those still used by the kept
  // entries.
  copy.update(
      {makeSnippet("a", "Wort49"), makeSnippet("b", "IBAN"), makeSnippet("c", "IBAN Konto")});
  const Ranker ranker(kNow);
  EXPECT_EQ(idsOf(ranker.rankPrepared(copy, labelled("Konto"), {})),
            (std::vector<std::string>{"c", "a", "b"}));
  // "a" matches through "wort49", "b" and "c" through "iban", so each gets 3. A mixed-up term
  // number would show as a different score.
  const auto ranked = ranker.rankPrepared(copy, labelled("Wort49 IBAN"), {});
  EXPECT_EQ(ranked[0].score, 3);
  EXPECT_EQ(ranked[1].score, 3);
  EXPECT_EQ(ranked[2].score, 3);
}

// A large list has thousands of terms: their numbers hold while the table grows, and a
// term seen again gets its number back.
TEST(SnippetIndexTest, ThousandsOfTermsKeepTheirNumbers) {
  TermNumbering numbering;
  const auto term = [](std::uint32_t n) { return MatchTerm{"wort" + std::to_string(n), 6}; };
  for (std::uint32_t n = 0; n < 5000; ++n) {
    // Numbers start at 0 and follow the order in which terms are first seen.
    ASSERT_EQ(numbering.number(term(n)), n);
  }
  for (std::uint32_t n = 0; n < 5000; n += 7) {
    EXPECT_EQ(numbering.number(term(n)), n);
    EXPECT_EQ(numbering[n], term(n));
  }
  // Asking again for known terms must not have added any. After clearing, the count starts over,
  // so the term that had 4999 now gets 0.
  EXPECT_EQ(numbering.size(), 5000u);
  numbering.clear();
  EXPECT_EQ(numbering.number(term(4999)), 0u);
}

TEST(SnippetIndexTest, EveryEntryOfARepeatedIdGetsItsUsageAndProbability) {
  // The id "x" appears twice with different titles. Both rows must get the usage bonus of 2 ×
  // 0.05, which puts them ahead of "y", and both the search score of 10 + 2 × 0.5 = 11.
  const SnippetIndex index(
      {makeSnippet("x", "Konto"), makeSnippet("y", "Konto"), makeSnippet("x", "Kontostand")});
  const Ranker ranker(kNow);
  EXPECT_EQ(idsOf(ranker.rankPrepared(index, std::nullopt, {{"x", {2, 0}}})),
            (std::vector<std::string>{"x", "x", "y"}));
  const auto found = ranker.searchPrepared("konto", index, {{"x", 0.5}}, {});
  EXPECT_EQ(idsOf(found), (std::vector<std::string>{"x", "x", "y"}));
  EXPECT_DOUBLE_EQ(found[1].score, 11);
}

// The index's joined texts and numbered groups must give every entry the score its own
// texts give it, in every rule: kinds of match, tags joined together, hints, group titles
// and probabilities; also when an update reached the list, keeping the texts of entries
// that moved and preparing those that changed.
TEST(SnippetIndexTest, SearchScoresEachEntryAsItsOwnTextsDo) {
  // Several entries aim at the borders between joined texts: "b c" would match "s6" if its tags
  // "ab" and "cd" ran together. "s4" has an empty tag in front of its others, and "s10" has no
  // searchable text at all.
  const std::vector<Snippet> snippets = {
      makeSnippet("s1", "Konto"),
      makeSnippet("s2", "Mein Konto"),
      makeSnippet("s3", "Adresse", {"Kontoauszug"}),
      makeSnippet("s4", "Bankkonto", {"", "Steuer-Nr.", "Konto Inhaber"}),
      makeSnippet("s5", "Adresse", {}, "Konto bei der Bank"),
      makeSnippet("s6", "Kundennummer Online", {"ab", "cd"}, std::nullopt, "bank"),
      makeSnippet("s7", "Telefon", {}, std::nullopt, "missing"),
      makeSnippet("s8", "Straße", {"Größe"}, "Für Formulare", "privat"),
      makeSnippet("s9", "жук", {"ЖК"}),
      makeSnippet("s10", "", {"!!"}, ""),
  };
  const std::map<std::string, std::string> groups = {{"bank", "Bankdaten"}, {"privat", "Privat"}};
  const std::map<std::string, double> probabilities = {{"s5", 0.9}, {"s7", 1.0}, {"s2", 0.25}};
  const SnippetIndex index(snippets);
  // The earlier list is reversed, has another title for "s7", lacks the hint of "s5" and starts
  // with an extra entry. The update therefore has to move, prepare again and remove entries in one
  // step.
  std::vector<Snippet> earlier(snippets.rbegin(), snippets.rend());
  earlier[3].title = "Früher";
  earlier[5].hint.reset();
  earlier.insert(earlier.begin(), makeSnippet("s0", "Konto entfernt", {"kontoauszug"}, "Konto"));
  SnippetIndex updated(earlier);
  updated.update(snippets);
  const Ranker ranker(kNow);
  for (const char* query :
       {"kon",       "Konto",   "konto inhaber", "mein k", "kn on", "bankd",   "privat",
        "nr",        "inhaber", "steuer nr",     "b c",    "bd",    "strasse", "grosse",
        "formulare", "жк",      "жук",           "ж",      "x",     "t"}) {
    std::map<std::string, double> expected;
    for (const Snippet& snippet : snippets) {
      const auto group = snippet.group ? groups.find(*snippet.group) : groups.end();
      // This score function expects a normalized query, whereas searchPrepared below gets the
      // query as typed.
      const std::optional<double> score =
          Ranker::searchScore(TextNormalizer::normalize(query), snippet,
                              group == groups.end() ? std::nullopt : std::optional(group->second));
      if (score) {
        const auto probability = probabilities.find(snippet.id);
        // Same rule as in the search: twice the probability on top of a match, so "s5" reaches 5 +
        // 2 × 0.9 = 6.8 for "kon". Entries without a match stay out of the map, whatever their
        // probability.
        expected[snippet.id] =
            *score + (probability == probabilities.end() ? 0 : 2 * probability->second);
      }
    }
    for (const SnippetIndex* prepared : std::vector<const SnippetIndex*>{&index, &updated}) {
      std::map<std::string, double> found;
      for (const RankedSnippet& row :
           ranker.searchPrepared(query, *prepared, probabilities, groups)) {
        found[row.id()] = row.score;
      }
      // Comparing whole maps also catches missing and surplus rows. The order of the rows is not
      // checked here.
      EXPECT_EQ(found, expected) << query << (prepared == &updated ? " (updated)" : "");
    }
  }
}

}  // namespace
}  // namespace textorra
