#include "platform/ui/bridge/ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace rx::ui {
namespace {

// One job handed from a waiting thread to the user-interface thread.
struct Job {
  enum class State { kPending, kRunning, kDone, kFailed, kAbandoned, kDropped };
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::kPending;
  std::function<void()> work;

  void Finish(State s) {
    {
      std::lock_guard lock(mutex);
      state = s;
    }
    changed.notify_all();
  }
};

// Travels inside the queued call. When the call is destroyed without having
// run (the application object went away with its queued events), the waiter
// learns it at once instead of waiting for nothing.
class Ticket {
 public:
  explicit Ticket(std::shared_ptr<Job> job) : job_(std::move(job)) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() {
    std::unique_lock lock(job_->mutex);
    if (job_->state == Job::State::kPending) {
      job_->state = Job::State::kDropped;
      lock.unlock();
      job_->changed.notify_all();
    }
  }

  void Run() {
    {
      std::lock_guard lock(job_->mutex);
      // The caller gave up: its locals may be gone, so the job must not run.
      if (job_->state != Job::State::kPending) return;
      job_->state = Job::State::kRunning;
    }
    bool ok = true;
    try {
      job_->work();
    } catch (...) {
      ok = false;
    }
    job_->Finish(ok ? Job::State::kDone : Job::State::kFailed);
  }

 private:
  std::shared_ptr<Job> job_;
};

}  // namespace

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

bool PostToUiThread(std::function<void()> job) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !job) return false;
  return QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

bool InvokeOnUiThread(std::function<void()> job, int timeoutMs) {
  if (!job) return false;
  if (IsUiThread()) {
    try {
      job();
    } catch (...) {
      return false;
    }
    return true;
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;

  auto shared = std::make_shared<Job>();
  shared->work = std::move(job);
  auto ticket = std::make_shared<Ticket>(shared);
  if (!QMetaObject::invokeMethod(app, [ticket] { ticket->Run(); }, Qt::QueuedConnection)) {
    return false;
  }
  ticket.reset();

  using State = Job::State;
  std::unique_lock lock(shared->mutex);
  auto taken = [&] { return shared->state != State::kPending; };
  if (timeoutMs < 0) {
    shared->changed.wait(lock, taken);
  } else if (!shared->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), taken)) {
    shared->state = State::kAbandoned;
    return false;
  }
  shared->changed.wait(lock, [&] { return shared->state != State::kRunning; });
  return shared->state == State::kDone;
}

}  // namespace rx::ui
