/*
 * These tests cover FutureClient<Variant> and its Result slot, following a result from Resolve to
 * the single continuation. That continuation runs either at once on the calling thread or as a
 * task posted to a ManualTaskRunner. The tests also check how a deadline task, destruction of the
 * last reference and concurrent callers interact. Probe records the order in which the
 * continuation and the state callback fire, so a test can check that "then" comes before "state".
 * Each test builds a fresh client and runner. SetTaskRunner must come before SetDeadline, or the
 * deadline is refused.
 */
#include "base/future/future_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/variant/variant.h"
#include "host/testing/manual_task_runner.h"

namespace {

using base::future::FutureClient;
using base::future::FutureDeadlineExceeded;
using base::future::FutureState;
using base::future::MakeReadyFuture;
using base::variant::Variant;
using host::testing::ManualTaskRunner;

using Client = FutureClient<Variant>;
using Result = Client::Result;

// Wraps a Variant in a value-kind Result so the many Resolve calls stay short.
Result ValueOf(Variant value) { return Result::FromValue(std::move(value)); }

// What the continuation and the state callback of one client saw, in order.
struct Probe {
  // Holds "then" and "state" in the order the callbacks fired. Tests compare the whole vector, so
  // both order and count matter.
  std::vector<std::string> calls;
  // Stays -1 until the continuation runs, so a test can tell "never called" apart from any real
  // kind.
  int kind = -1;
  Variant value;
  int state = -1;
  // Records which client the state callback was handed, so a test can check it received the client
  // itself.
  Client* state_client = nullptr;
};

// The lambda keeps a raw Probe pointer, so the probe must outlive every run of the callback,
// including tasks still queued on a runner.
void SetStateCallback(Client* client, Probe* probe) {
  client->SetStateCallback([probe](std::shared_ptr<Client> c, int state) {
    probe->calls.push_back("state");
    probe->state = state;
    probe->state_client = c.get();
  });
}

// Returns SetThen's answer so a test can assert whether the continuation was accepted. The value
// is copied only when value() is non-null, which happens only for the value kind.
bool SetThen(Client* client, Probe* probe) {
  return client->SetThen([probe](Result&& result) {
    probe->calls.push_back("then");
    probe->kind = result.kind();
    if (result.value()) probe->value = *result.value();
  });
}

// Each case builds one kind of Result. It checks that move construction and move assignment carry
// the kind across and leave the source empty, and that Reset clears the slot completely.
TEST(ResultSlotTest, KindsResetAndMove) {
  struct Case {
    const char* name;
    Result (*make)();
    int kind;
  };
  const Case cases[] = {
      {"empty", [] { return Result(); }, Result::kEmpty},
      {"exception",
       [] {
         return Result::FromException(
             std::make_exception_ptr(FutureDeadlineExceeded()));
       },
       Result::kException},
      {"value", [] { return ValueOf(Variant("v")); }, Result::kValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result source = c.make();
    EXPECT_EQ(source.kind(), c.kind);
    EXPECT_EQ(source.value() != nullptr, c.kind == Result::kValue);
    EXPECT_EQ(source.exception() != nullptr, c.kind == Result::kException);
    // This is null for the empty and exception cases. For the value case the moved-to slot must
    // report the same address, so a move hands over the stored Variant rather than placing a copy
    // elsewhere.
    const Variant* pointee = source.value();

    Result moved(std::move(source));
    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.kind(), c.kind);
    EXPECT_EQ(moved.value(), pointee);

    // Starts with a value, so the move assignment must replace an occupied slot rather than only
    // fill an empty one.
    Result assigned = ValueOf(Variant(1));
    assigned = std::move(moved);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assigned.kind(), c.kind);

    assigned.Reset();
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(assigned.value(), nullptr);
    EXPECT_EQ(assigned.exception(), nullptr);
  }
}

// MakeReadyFuture must give an already resolved client for several value shapes. Attaching a
// runner afterwards posts nothing, and a later Resolve is refused.
TEST(MakeReadyFutureTest, IsResolvedWithTheValueAndRunsNothing) {
  Variant map = Variant::EmptyMap();
  map.Set("k", Variant(3));
  const Variant values[] = {Variant(), Variant("text"), map,
                            Variant(int64_t{1} << 40)};
  for (const Variant& value : values) {
    SCOPED_TRACE(value.ToString());
    std::shared_ptr<Client> future = MakeReadyFuture(Variant(value));
    ASSERT_TRUE(future);
    EXPECT_EQ(future->GetState(), FutureState::kResolved);
    ASSERT_NE(future->result().value(), nullptr);
    EXPECT_EQ(*future->result().value(), value);
    // MakeReadyFuture took the future itself.
    EXPECT_EQ(future->GetFuture(), nullptr);

    // No continuation is attached, so a runner added after resolution has nothing to post.
    auto runner = std::make_shared<ManualTaskRunner>();
    future->SetTaskRunner(runner);
    EXPECT_TRUE(runner->posts().empty());
    // Resolve on a resolved future returns false. The runner staying empty shows the refusal
    // queues no work.
    EXPECT_FALSE(future->Resolve(ValueOf(Variant("other")), 0,
                                 base::Location()));
    EXPECT_TRUE(runner->posts().empty());
  }
}

// Every later Resolve, whether it carries a value or an exception, returns false and the first
// value stays. This holds whether the continuation consumed the result or it was left in result().
TEST(FutureClientTest, SecondResolveReturnsFalseAndKeepsTheFirst) {
  struct Case {
    const char* name;
    bool attach_then;
  };
  const Case cases[] = {{"unheard", false}, {"with continuation", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = std::make_shared<Client>();
    Probe probe;
    if (c.attach_then) SetThen(client.get(), &probe);

    EXPECT_TRUE(client->Resolve(ValueOf(Variant("first")), 0, base::Location()));
    EXPECT_FALSE(
        client->Resolve(ValueOf(Variant("second")), 0, base::Location()));
    EXPECT_FALSE(client->Resolve(
        Result::FromException(std::make_exception_ptr(FutureDeadlineExceeded())),
        0, base::Location()));

    EXPECT_EQ(client->GetState(), FutureState::kResolved);
    if (c.attach_then) {
      EXPECT_EQ(probe.calls, std::vector<std::string>{"then"});
      EXPECT_EQ(probe.value, Variant("first"));
    } else {
      ASSERT_NE(client->result().value(), nullptr);
      EXPECT_EQ(*client->result().value(), Variant("first"));
    }
  }
}

// Where and when the continuation runs, attached before Resolve or after it
// (the consumer's late attach follows the same rules).
TEST(FutureClientTest, ContinuationRunsThroughTheRunnerOrAtOnce) {
  // runner chooses between posting and a direct call. delay goes to Resolve or MakeReadyFuture.
  // attach_late moves SetThen after the future is already resolved.
  struct Case {
    const char* name;
    bool runner;
    int64_t delay;
    bool attach_late;
  };
  const Case cases[] = {
      {"no runner", false, 0, false},
      {"no runner ignores delay", false, 40, false},
      {"runner", true, 0, false},
      {"runner delayed", true, 250, false},
      {"late, no runner", false, 0, true},
      {"late, runner", true, 0, true},
      {"late, runner delayed", true, 250, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runner = std::make_shared<ManualTaskRunner>();
    Probe probe;
    std::shared_ptr<Client> client;
    if (c.attach_late) {
      // The delay is given here, before any runner exists. The "late, runner delayed" case expects
      // the post made by SetThen to carry 250, so the delay is kept until the continuation is
      // posted.
      client = MakeReadyFuture(Variant("v"), c.delay);
      if (c.runner) client->SetTaskRunner(runner);
      SetStateCallback(client.get(), &probe);
      EXPECT_TRUE(SetThen(client.get(), &probe));
    } else {
      client = std::make_shared<Client>();
      if (c.runner) client->SetTaskRunner(runner);
      SetStateCallback(client.get(), &probe);
      EXPECT_TRUE(SetThen(client.get(), &probe));
      // Attaching the continuation alone triggers nothing; callbacks fire only once a result
      // exists.
      EXPECT_TRUE(probe.calls.empty());
      EXPECT_TRUE(client->Resolve(ValueOf(Variant("v")), c.delay,
                                  base::Location()));
    }

    const std::vector<std::string> both = {"then", "state"};
    // Without a runner, both callbacks run synchronously inside Resolve or SetThen and the delay
    // is dropped. The case with delay 40 still sees both calls at once.
    if (!c.runner) {
      EXPECT_EQ(probe.calls, both);
      EXPECT_TRUE(runner->posts().empty());
    } else {
      EXPECT_TRUE(probe.calls.empty());
      const std::vector<ManualTaskRunner::Post> posts = runner->posts();
      ASSERT_EQ(posts.size(), 1u);
      // A single post carries both callbacks. Its delayed flag is set only for a nonzero delay:
      // 250 gives a delayed post with delay 250, and 0 gives a plain post.
      EXPECT_EQ(posts[0].delayed, c.delay != 0);
      EXPECT_EQ(posts[0].delay, c.delay);
      // RunUntilIdle returns how many tasks it ran. A result of 1 shows the continuation and the
      // state callback share one task.
      EXPECT_EQ(runner->RunUntilIdle(), 1u);
      EXPECT_EQ(probe.calls, both);
    }
    EXPECT_EQ(probe.kind, Result::kValue);
    EXPECT_EQ(probe.value, Variant("v"));
    EXPECT_EQ(probe.state, static_cast<int>(FutureState::kResolved));
    EXPECT_EQ(probe.state_client, client.get());
    // The continuation took the result.
    EXPECT_TRUE(client->result().empty());
  }
}

// A client takes exactly one continuation. An empty ThenFunc is rejected, the first real one is
// kept, and any second one is refused both before and after resolution.
TEST(FutureClientTest, OneContinuationPerClient) {
  auto client = std::make_shared<Client>();
  Probe first;
  Probe second;
  EXPECT_FALSE(client->SetThen(Client::ThenFunc()));
  EXPECT_TRUE(SetThen(client.get(), &first));
  EXPECT_FALSE(SetThen(client.get(), &second));
  client->Resolve(ValueOf(Variant(1)), 0, base::Location());
  // Already run and cleared: still refused, rather than handing out the
  // result twice.
  EXPECT_FALSE(SetThen(client.get(), &second));
  // The first continuation ran exactly once, and the refused one never ran.
  EXPECT_EQ(first.calls, std::vector<std::string>{"then"});
  EXPECT_TRUE(second.calls.empty());
}

// Dropping the last reference to an unresolved client must do three things. It destroys the stored
// continuation along with its captures, cancels a posted deadline task, and leaves nothing
// pending.
TEST(FutureClientTest, DestroyingAPendingClientCancelsAndNeverCalls) {
  struct Case {
    const char* name;
    bool deadline;
  };
  const Case cases[] = {{"nothing posted", false}, {"deadline posted", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runner = std::make_shared<ManualTaskRunner>();
    auto client = std::make_shared<Client>();
    client->SetTaskRunner(runner);
    if (c.deadline) {
      EXPECT_TRUE(client->SetDeadline(100));
    }
    // After the local reset, only the continuation holds token. token_alive expiring once the
    // client is gone therefore proves the continuation object was destroyed, not just skipped.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> token_alive = token;
    bool called = false;
    client->SetThen([token, &called](Result&&) { called = true; });
    token.reset();

    client.reset();
    EXPECT_TRUE(token_alive.expired());  // the continuation was dropped
    std::vector<ManualTaskRunner::TaskId> expected_cancels;
    // The deadline is the only post, so posts()[0] is its id and must be the only cancelled task.
    if (c.deadline) expected_cancels.push_back(runner->posts()[0].id);
    EXPECT_EQ(runner->cancelled(), expected_cancels);
    EXPECT_EQ(runner->pending_count(), 0u);
    runner->RunUntilIdle();
    EXPECT_FALSE(called);
  }
}

// With a runner, Resolve queues the continuation. If the client is destroyed before that task
// runs, the task is not cancelled; it still runs but calls nothing.
TEST(FutureClientTest, QueuedContinuationOfADestroyedClientDoesNothing) {
  auto runner = std::make_shared<ManualTaskRunner>();
  auto client = std::make_shared<Client>();
  client->SetTaskRunner(runner);
  Probe probe;
  SetStateCallback(client.get(), &probe);
  SetThen(client.get(), &probe);
  ASSERT_TRUE(client->Resolve(ValueOf(Variant(1)), 0, base::Location()));
  // This one task carries both the continuation and the state callback.
  ASSERT_EQ(runner->pending_count(), 1u);

  // The queued task holds no reference, so this destroys the client.
  std::weak_ptr<Client> weak = client;
  client.reset();
  EXPECT_TRUE(weak.expired());
  // Unlike a deadline, a queued continuation is left in place on destruction and must find the
  // client gone when it runs.
  EXPECT_TRUE(runner->cancelled().empty());

  EXPECT_EQ(runner->RunUntilIdle(), 1u);
  EXPECT_TRUE(probe.calls.empty());
}

// A deadline needs a runner and can be set only once. If it fires first, the continuation gets
// FutureDeadlineExceeded; resolving first cancels the deadline task instead.
TEST(FutureClientTest, DeadlineResolvesWithAnExceptionUnlessResolvedFirst) {
  struct Case {
    const char* name;
    bool resolve_first;
  };
  const Case cases[] = {{"deadline passes", false}, {"resolved first", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runner = std::make_shared<ManualTaskRunner>();
    auto client = std::make_shared<Client>();
    EXPECT_FALSE(client->SetDeadline(100));  // needs a runner
    client->SetTaskRunner(runner);
    ASSERT_TRUE(client->SetDeadline(100));
    // A second deadline is refused even when it is shorter, so the first deadline of 100 stands.
    EXPECT_FALSE(client->SetDeadline(50));
    const ManualTaskRunner::TaskId deadline = runner->posts()[0].id;
    std::exception_ptr error;
    int kind = -1;
    client->SetThen([&](Result&& result) {
      kind = result.kind();
      if (result.exception()) error = *result.exception();
    });
    if (c.resolve_first) {
      client->Resolve(ValueOf(Variant(1)), 0, base::Location());
    }
    // In the deadline case, the deadline task resolves the client and posts the continuation. The
    // same RunUntilIdle loop then runs that continuation too.
    runner->RunUntilIdle();

    if (c.resolve_first) {
      EXPECT_EQ(kind, Result::kValue);
      EXPECT_EQ(runner->cancelled(),
                std::vector<ManualTaskRunner::TaskId>{deadline});
    } else {
      EXPECT_EQ(kind, Result::kException);
      ASSERT_TRUE(error);
      EXPECT_THROW(std::rethrow_exception(error), FutureDeadlineExceeded);
      EXPECT_TRUE(runner->cancelled().empty());
    }
    EXPECT_EQ(client->GetState(), FutureState::kResolved);
    // Both cases make two posts, the deadline first. When the client resolves first, the cancelled
    // deadline still counts as posted.
    EXPECT_EQ(runner->posts().size(), 2u);  // the deadline, the continuation
  }
}

// Resolve on one thread, the last reference dropped on another: either the
// client resolves (and its continuation is posted or run) or it is abandoned
// (and its deadline cancelled), never both, never neither.
TEST(FutureClientTest, ConcurrentResolveAndDestroyHaveOneWinner) {
  // runner adds a runner and a deadline, so abandonment has a task to cancel and a successful
  // Resolve posts instead of calling.
  struct Case {
    const char* name;
    bool runner;
  };
  const Case cases[] = {{"no runner", false}, {"runner", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int resolve_won = 0;
    int abandon_won = 0;
    // The 200 rounds give the race a chance to go either way. The test requires only that each
    // round has exactly one outcome, not that both outcomes occur.
    for (int round = 0; round < 200; ++round) {
      auto runner = std::make_shared<ManualTaskRunner>();
      auto client = std::make_shared<Client>();
      if (c.runner) {
        client->SetTaskRunner(runner);
        client->SetDeadline(10);
      }
      std::atomic<int> called{0};
      client->SetThen([&called](Result&&) { ++called; });
      std::weak_ptr<Client> weak = client;
      // Both threads spin on go, so they start as close together as possible.
      std::atomic<bool> go{false};
      bool resolved = false;

      std::thread producer([&] {
        while (!go.load()) {
        }
        // If the owner has already dropped its reference, lock fails and resolved stays false. If
        // lock succeeds, the producer's strong reference may be the last, and the client is then
        // destroyed on this thread after Resolve returns.
        if (std::shared_ptr<Client> strong = weak.lock()) {
          resolved = strong->Resolve(ValueOf(Variant(round)), 0,
                                     base::Location());
        }
      });
      std::thread owner([&] {
        while (!go.load()) {
        }
        client.reset();
      });
      go.store(true);
      producer.join();
      owner.join();

      ASSERT_TRUE(weak.expired());
      if (resolved) {
        ++resolve_won;
        EXPECT_EQ(called.load(), c.runner ? 0 : 1);
        EXPECT_TRUE(runner->cancelled().empty());
        // When Resolve wins with a runner, the test expects two tasks still pending and nothing
        // cancelled, even though the client is destroyed before they run.
        EXPECT_EQ(runner->pending_count(), c.runner ? 2u : 0u);
      } else {
        ++abandon_won;
        EXPECT_EQ(called.load(), 0);
        EXPECT_EQ(runner->pending_count(), 0u);
        // Abandonment cancels a deadline only in the runner case, the only case where one was set.
        EXPECT_EQ(runner->cancelled().size(), c.runner ? 1u : 0u);
      }
      // Queued tasks find their client gone.
      runner->RunUntilIdle();
      // The leftover tasks run against a destroyed client and add no call. With a runner the count
      // therefore stays 0.
      EXPECT_EQ(called.load(), resolved && !c.runner ? 1 : 0);
    }
    EXPECT_EQ(resolve_won + abandon_won, 200);
  }
}

// Two threads race Resolve on one client with no runner. Exactly one gets true, and the
// continuation runs once, on the winning thread.
TEST(FutureClientTest, ConcurrentResolvesHaveOneWinner) {
  for (int round = 0; round < 200; ++round) {
    auto client = std::make_shared<Client>();
    std::atomic<int> called{0};
    client->SetThen([&called](Result&&) { ++called; });
    std::atomic<bool> go{false};
    // Each thread writes only its own element, and join orders those writes before the reads in
    // ASSERT_NE.
    bool won[2] = {false, false};
    std::vector<std::thread> producers;
    for (int i = 0; i < 2; ++i) {
      producers.emplace_back([&, i] {
        while (!go.load()) {
        }
        won[i] = client->Resolve(ValueOf(Variant(i)), 0, base::Location());
      });
    }
    go.store(true);
    for (std::thread& t : producers) t.join();
    ASSERT_NE(won[0], won[1]);
    EXPECT_EQ(called.load(), 1);
  }
}

}  // namespace
