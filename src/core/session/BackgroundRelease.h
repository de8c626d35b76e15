#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace talvero {

// Frees what it is handed on a thread of its own, so that letting go of a large
// document costs its owner no more than handing it over. What is handed over
// must be plain data that nothing else touches any more (shared counts are
// atomic, so a member still shared elsewhere just loses one holder). Releases
// are freed one after the other, in the order they came; the owner never waits
// for one, except in Wait and when this goes, so nothing is left running then.
class BackgroundRelease {
public:
    BackgroundRelease() = default;
    ~BackgroundRelease() { Wait(); }
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

    template <class T>
    void Release(T&& contents) {
        Start(std::make_shared<std::decay_t<T>>(std::forward<T>(contents)), nullptr);
    }
    // Runs work on the freeing thread once everything handed over before it has
    // been freed.
    void Then(std::function<void()> work) { Start(nullptr, std::move(work)); }
    // Returns once everything handed over so far has been freed.
    void Wait();

private:
    void Start(std::shared_ptr<void> contents, std::function<void()> then);

    // The thread of the latest release; it first waits for the one before.
    std::thread m_latest;
};

}  // namespace talvero
