/*
 * Runs another workstation's work on a connection of its own in a thread. The thread publishes
 * that connection's backend pid through a promise, and settle waits for the pid before polling
 * pg_stat_activity for a lock wait or checking done_. finish and the destructor both join the
 * thread.
 */
#include "support/other_workstation.h"

#include <QThread>
#include <chrono>

namespace lanxu::test {

namespace {

constexpr auto Patience = std::chrono::seconds(20);

}  // namespace

OtherWorkstation::OtherWorkstation(const BackendDb& env, std::function<void(db::Database&)> work)
    : backendPid_(backend_.get_future())
{
    // env is captured by reference, so it must outlive the thread.
    thread_ = std::thread([this, &env, work = std::move(work)] {
        try {
            auto c = env.connectAgain();
            // The work's statements give up after 20 s of waiting.
            c->setBusyTimeout(int(std::chrono::milliseconds(Patience).count()));
            backend_.set_value(c->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
            work(*c);
        } catch (const db::DbError& e) {
            failure_ = e.message();
        }
        try {
            // Throws future_error, caught and ignored here, when the pid was already set.
            backend_.set_value(0);  // when the connection failed before
        } catch (const std::future_error&) {
        }
        done_ = true;
    });
}

OtherWorkstation::~OtherWorkstation()
{
    if (thread_.joinable())
        thread_.join();
}

bool OtherWorkstation::settle(db::Database& observer)
{
    if (backendPid_.wait_for(Patience) != std::future_status::ready)
        return false;
    // 0 when connecting failed; no row then matches, and the loop ends once done_ is set.
    const int pid = backendPid_.get();
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < until) {
        if (done_)
            return true;
        if (observer.scalar(QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = ?"), {pid})
                .toString() == QLatin1String("Lock"))
            return true;
        QThread::msleep(5);
    }
    return false;
}

QString OtherWorkstation::finish()
{
    if (thread_.joinable())
        thread_.join();
    return failure_;
}

}  // namespace lanxu::test
