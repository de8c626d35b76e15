#include "core/session/BackgroundRelease.h"

#include <system_error>

namespace talvero {

namespace {
// One release: the thread of the release before it, what to free after it and
// what to run then.
struct ReleaseJob {
    std::thread previous;
    std::shared_ptr<void> contents;
    std::function<void()> then;
    void Run() {
        if (previous.joinable()) previous.join();
        contents.reset();
        if (then) then();
    }
};
}  // namespace

void BackgroundRelease::Start(std::shared_ptr<void> contents, std::function<void()> then) {
    auto job = std::make_shared<ReleaseJob>();
    job->previous = std::move(m_latest);
    job->contents = std::move(contents);
    job->then = std::move(then);
    try {
        m_latest = std::thread([job] { job->Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: free here, once the releases before are done.
        job->Run();
    }
}

void BackgroundRelease::Wait() {
    if (m_latest.joinable()) m_latest.join();
}

}  // namespace talvero
