/*
 * Drives TavoClient with a fake transport and a hand-moved clock, so that no test uses the network
 * or waits. A request lands in transport_.sent and stays open until the test completes it or
 * advances scheduler_ past the limit; the outcome then arrives in results_ through the callback.
 * The handle returned by suggest has to be kept meanwhile, because dropping it cancels the call.
 * The tests cover what is sent, how outcomes become errors, and that a call delivers at most one
 * result.
 */
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/assistant/FormRequestBuilder.h"
#include "core/assistant/TavoClient.h"
#include "core/assistant/TavoRequestBuilder.h"
#include "tests/core/assistant/FakeTavoTransport.h"
#include "tests/support/ManualScheduler.h"

namespace textorra {
namespace {

using Outcome = TavoTransportOutcome;
using Kind = TavoTransportOutcome::Kind;

constexpr const char* kEndpoint = "https://tavo.example/v1/systemone";
// A complete answer to both questions, so a late delivery of it would show up as a result if the
// client let it through.
constexpr const char* kAnswer =
    R"({"answers":{"best":{"type":"choice","choice":"iban","probabilities":{"iban":0.9},)"
    R"("confidence":0.8},"wants_stored":{"type":"noul","noul":0.7}}})";

InsertionContext context() {
  InsertionContext context;
  context.appName = "Browser";
  context.bundleID = "org.example.browser";
  context.fieldLabel = "IBAN";
  return context;
}

std::vector<Snippet> snippets() {
  return {
      Snippet("iban", "IBAN", {}, std::nullopt, std::nullopt, "DE89", false, SnippetStorage::file)};
}

// The members are the kind, the HTTP status, the body and an error text, which is used when the
// connection failed.
Outcome ok(std::string body) {
  return Outcome{Kind::response, 200, std::move(body), {}};
}

class TavoClientTest : public ::testing::Test {
 protected:
  // The 2 is the client's own time limit in seconds, which the deadline tests count on. Clients
  // are locals of a test and so are destroyed before the fixture's transport and scheduler.
  TavoClient client(const std::string& endpoint = kEndpoint) {
    return TavoClient("geheimer-schluessel", "systemone-small", 2, endpoint, transport_,
                      scheduler_);
  }

  // The callback appends instead of overwriting, so a second delivery shows in the size. Callers
  // must store the returned handle for as long as they want a result.
  TavoCall suggest(const TavoClient& client) {
    return client.suggest(context(), snippets(), [this](TavoClient::SuggestionResult result) {
      results_.push_back(std::move(result));
    });
  }

  testing::FakeTavoTransport transport_;
  testing::ManualScheduler scheduler_;
  std::vector<TavoClient::SuggestionResult> results_;
};

TEST_F(TavoClientTest, PostsTheBodyWithKeyAndLimitsAndReadsTheAnswer) {
  const TavoClient tavo = client();
  const TavoCall call = suggest(tavo);
  ASSERT_EQ(transport_.sent.size(), 1u);
  const TavoHttpRequest& request = transport_.sent[0]->request;
  EXPECT_EQ(request.url, kEndpoint);
  EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{
                                 {"Authorization", "Bearer geheimer-schluessel"},
                                 {"Content-Type", "application/json"}}));
  // Only checks that the client passes the builder's text on unchanged; the content is pinned by
  // the builder's own tests.
  EXPECT_EQ(request.body, *TavoRequestBuilder::body(context(), snippets(), "systemone-small").text);
  EXPECT_EQ(request.timeoutSeconds, 2);
  EXPECT_EQ(request.maxResponseBytes, 1024u * 1024u);

  transport_.complete(0, ok(kAnswer));
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(std::get<TavoSuggestion>(results_[0]),
            (TavoSuggestion{"iban", {{"iban", 0.9}}, 0.8, 0.7}));
  scheduler_.advance(10);  // the deadline passes without a second result
  EXPECT_EQ(results_.size(), 1u);
}

TEST_F(TavoClientTest, FailuresMapToTheirErrors) {
  struct Case {
    const char* name;
    Outcome outcome;
    TavoError error;
  };
  // Only status 200 reaches the parser, so even 204 is an HTTP error. The oversized body is one
  // byte over 1 MiB and consists of spaces, which are no JSON either: the reason given shows that
  // size is checked first. The same message is due when the transport itself stops reading, where
  // there is no status.
  const Case cases[] = {
      {"401", {Kind::response, 401, {}, {}}, TavoError::unauthorized()},
      {"403", {Kind::response, 403, {}, {}}, TavoError::unauthorized()},
      {"429", {Kind::response, 429, {}, {}}, TavoError::rateLimited()},
      {"503", {Kind::response, 503, {}, {}}, TavoError::overloaded()},
      {"529", {Kind::response, 529, {}, {}}, TavoError::overloaded()},
      {"502", {Kind::response, 502, {}, {}}, TavoError::http(502)},
      {"204", {Kind::response, 204, {}, {}}, TavoError::http(204)},
      {"302 is not followed", {Kind::response, 302, {}, {}}, TavoError::http(302)},
      {"200 empty", ok(""), TavoError::invalidResponse("kein gültiges JSON")},
      {"200 garbage", ok("<html>"), TavoError::invalidResponse("kein gültiges JSON")},
      {"200 too large", ok(std::string(1024 * 1024 + 1, ' ')),
       TavoError::invalidResponse("Antwort größer als 1 MiB")},
      {"transport stopped reading",
       {Kind::tooLarge, 0, {}, {}},
       TavoError::invalidResponse("Antwort größer als 1 MiB")},
      {"transport time-out", {Kind::timedOut, 0, {}, {}}, TavoError::timeout()},
      {"refused",
       {Kind::failed, 0, {}, "Verbindung abgelehnt"},
       TavoError::network("Verbindung abgelehnt")},
      {"not HTTP", {Kind::notHttp, 0, {}, {}}, TavoError::invalidResponse("keine HTTP-Antwort")},
  };
  const TavoClient tavo = client();
  for (const Case& c : cases) {
    // Emptied for each row, so that exactly one result has to come from this call.
    results_.clear();
    const TavoCall call = suggest(tavo);
    // The fake keeps old requests in its list, so the newest is the last one.
    transport_.complete(transport_.sent.size() - 1, c.outcome);
    ASSERT_EQ(results_.size(), 1u) << c.name;
    ASSERT_TRUE(std::holds_alternative<TavoError>(results_[0])) << c.name;
    EXPECT_EQ(std::get<TavoError>(results_[0]), c.error) << c.name;
  }
}

TEST_F(TavoClientTest, DeadlineBeforeTheAnswerGivesOneTimeout) {
  const TavoClient tavo = client();
  const TavoCall call = suggest(tavo);
  // 1.99 seconds is just short of the limit of 2; the next 0.01 reaches it.
  scheduler_.advance(1.99);
  EXPECT_TRUE(results_.empty());
  scheduler_.advance(0.01);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(std::get<TavoError>(results_[0]), TavoError::timeout());
  // Running out of time must also end the transfer, not just report the error.
  EXPECT_TRUE(transport_.sent[0]->cancelled);
  // The fake does not deliver to a cancelled request. Clearing the flag lets the answer through,
  // so it is the client that has to discard it.
  transport_.sent[0]->cancelled = false;  // an answer racing the cancellation
  transport_.complete(0, ok(kAnswer));
  EXPECT_EQ(results_.size(), 1u);
}

TEST_F(TavoClientTest, CancelledCallsNeverDeliver) {
  const TavoClient tavo = client();
  TavoCall call = suggest(tavo);
  call.cancel();
  EXPECT_TRUE(transport_.sent[0]->cancelled);
  transport_.sent[0]->cancelled = false;  // an answer racing the cancellation
  transport_.complete(0, ok(kAnswer));
  // Moves well past the limit, as cancelling has to silence the pending timeout too.
  scheduler_.advance(10);
  EXPECT_TRUE(results_.empty());

  // Dropping the handle cancels too.
  suggest(tavo);
  // The unused handle was a temporary and was destroyed at the end of the statement above.
  EXPECT_TRUE(transport_.sent[1]->cancelled);

  // Cancelling after the answer changes nothing.
  TavoCall answered = suggest(tavo);
  // Index 2 is the third request of this test, after the cancelled one and the dropped one.
  transport_.complete(2, ok(kAnswer));
  answered.cancel();
  scheduler_.advance(10);
  // The single result is the third call's answer; neither the cancel nor the passed deadline adds
  // another.
  EXPECT_EQ(results_.size(), 1u);
}

TEST_F(TavoClientTest, KeyGoesOnlyOverHttpsOrToThisMachine) {
  struct Case {
    const char* endpoint;
    bool sent;
  };
  // Plain http is accepted only for the loopback names and addresses, including IPv6 in brackets.
  // The host 127.0.0.1.tavo.example merely begins like one, so comparing prefixes would send the
  // key to another machine.
  const Case cases[] = {
      {"https://tavo.example/v1/systemone", true},
      {"http://127.0.0.1:8080/v1/systemone", true},
      {"http://localhost:8080/v1/systemone", true},
      {"http://[::1]:8080/v1/systemone", true},
      {"http://tavo.example/v1/systemone", false},
      {"http://127.0.0.1.tavo.example/v1/systemone", false},
      {"ftp://tavo.example/v1/systemone", false},
      {"kein url", false},
  };
  for (const Case& c : cases) {
    results_.clear();
    // The list of requests grows from row to row, so the difference is what counts.
    const std::size_t before = transport_.sent.size();
    const TavoClient tavo = client(c.endpoint);
    const TavoCall call = suggest(tavo);
    EXPECT_EQ(transport_.sent.size() - before, c.sent ? 1u : 0u) << c.endpoint;
    // A refusal is not reported from inside suggest, so the caller already holds the handle when
    // the callback runs. The scheduler brings it out on the next line.
    EXPECT_TRUE(results_.empty()) << "never inside the call: " << c.endpoint;
    scheduler_.runDue();
    if (!c.sent) {
      ASSERT_EQ(results_.size(), 1u) << c.endpoint;
      const auto& error = std::get<TavoError>(results_[0]);
      EXPECT_EQ(error.kind(), TavoError::Kind::network) << c.endpoint;
      // The wording is left open; it just has to say something.
      EXPECT_FALSE(error.text().empty()) << c.endpoint;
    }
  }
}

TEST_F(TavoClientTest, UnwritableBodyIsNotSent) {
  const TavoClient tavo = client();
  InsertionContext broken = context();
  // The byte 0xFF makes the label invalid UTF-8, so no body can be written.
  broken.fieldLabel = std::string("IBAN\xff");
  const TavoCall call = tavo.suggest(
      broken, snippets(), [this](auto result) { results_.push_back(std::move(result)); });
  scheduler_.runDue();
  EXPECT_TRUE(transport_.sent.empty());
  ASSERT_EQ(results_.size(), 1u);
  // The user gets this fixed sentence and not the JSON writer's own error.
  EXPECT_EQ(std::get<TavoError>(results_[0]),
            TavoError::network("die Anfrage enthält Text, der sich nicht senden lässt"));
}

TEST_F(TavoClientTest, FormRequestUsesItsOwnLimitAndTheAskedFields) {
  const TavoClient tavo = client();
  // f0 has only a role and is therefore not asked about, which is why the answer below covers f1
  // alone and is still complete.
  const FormContext form = FormContext::capped("Browser", "org.example.browser", {}, {},
                                               {FormField{"f0", "AXTextField", {}, {}, {}, false},
                                                FormField{"f1", {}, "IBAN", {}, {}, false}},
                                               false);
  // A form result has a different type from results_, so it needs a list of its own.
  std::vector<TavoClient::FormResult> results;
  const TavoCall call = tavo.suggestForm(
      form, snippets(), 8, [&](auto result) { results.push_back(std::move(result)); });
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0]->request.timeoutSeconds, 8);
  EXPECT_EQ(transport_.sent[0]->request.body,
            *FormRequestBuilder::body(form, snippets(), "systemone-small").text);
  scheduler_.advance(7.9);  // the client's own 2 seconds do not apply
  EXPECT_TRUE(results.empty());
  transport_.complete(0, ok(R"({"answers":{"f1":{"choice":"iban","probabilities":{"iban":1},)"
                            R"("confidence":1},"f1_stored":{"noul":1}}})"));
  ASSERT_EQ(results.size(), 1u);
  // Index 0 is the map of suggestions; std::get throws if the call ended in an error.
  EXPECT_EQ(std::get<0>(results[0]),
            (std::map<std::string, TavoSuggestion>{{"f1", {"iban", {{"iban", 1}}, 1, 1}}}));
}

TEST(TavoClientEndpoint, IsHttpsOnTheBuildsHost) {
  // Only the scheme and the path are pinned; the host between them is left open.
  const std::string& url = TavoClient::endpoint();
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  EXPECT_EQ(url.substr(url.size() - std::string("/v1/systemone").size()), "/v1/systemone");
}

}  // namespace
}  // namespace textorra
