#pragma once
// Work that another workstation does on a PostgreSQL connection of its own, in a thread, while
// the test holds a transaction on a third connection: the test waits until the work is done or
// waits for a lock, then ends its transaction and reads what the work did. A waiting statement
// gives up after 20 s, so the test cannot hang.

#include "db/database.h"
#include "support/test_env.h"

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace lanxu::test {

class OtherWorkstation {
public:
    // Starts 'work' at once on a new connection of 'env' (a PostgreSQL test database).
    OtherWorkstation(const BackendDb& env, std::function<void(db::Database&)> work);
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    // Waits until the work has ended or one of its statements waits for a lock another connection
    // holds, looking through 'observer' (a connection of the test). False when neither happened
    // within 20 s.
    bool settle(db::Database& observer);
    // Waits for the work to end: the text of the DbError it ended with, empty when none.
    QString finish();

private:
    std::promise<int> backend_;
    std::shared_future<int> backendPid_;
    std::atomic<bool> done_{false};
    QString failure_;
    std::thread thread_;
};

}  // namespace lanxu::test
