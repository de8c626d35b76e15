#include "core/session/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvero {
namespace {

// What was freed, in order, and on which threads.
struct Log {
    std::mutex lock;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    void Add(const std::string& name) {
        std::lock_guard<std::mutex> hold(lock);
        names.push_back(name);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> hold(lock);
        return names;
    }
};

// Logs its freeing, once the gate (when it has one) opens.
struct Tracked {
    Tracked(Log& log, std::string name, std::shared_future<void> gate = {})
        : log(log), name(std::move(name)), gate(std::move(gate)) {}
    ~Tracked() {
        if (gate.valid()) gate.wait();
        log.Add(name);
    }
    Log& log;
    std::string name;
    std::shared_future<void> gate;
};

TEST(BackgroundRelease, FreesInOrderOnAThreadOfItsOwnAndIsWaitedForWhenItGoes) {
    Log log;
    std::promise<void> first, last;
    std::thread opener;
    {
        BackgroundRelease release;
        release.Release(std::make_shared<Tracked>(log, "first", first.get_future().share()));
        release.Release(std::make_shared<Tracked>(log, "second"));
        release.Then([&] { log.Add("then"); });
        // Held back by the first: handing over never waits for the freeing.
        EXPECT_TRUE(log.Names().empty());
        first.set_value();
        release.Wait();
        EXPECT_EQ(log.Names(), (std::vector<std::string>{"first", "second", "then"}));
        for (std::thread::id thread : log.threads) EXPECT_NE(thread, std::this_thread::get_id());

        release.Release(std::make_shared<Tracked>(log, "last", last.get_future().share()));
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            last.set_value();
        });
    }
    EXPECT_EQ(log.Names().back(), "last");
    opener.join();
}

}  // namespace
}  // namespace talvero
