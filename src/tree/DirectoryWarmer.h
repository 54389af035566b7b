#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <thread>

namespace yw
{

class LiveDirectory;
class PersonStore;

// After a file is opened (once the tree is drawn and the reminders are scanned), brings the shared in-memory
// directory up to date in slices between visits of the event loop, then makes the pinyin keys of every caption
// and name on a thread of its own from copies of the texts, and hands them to the directory when they are done
// (unless the rows changed meanwhile: those rows make their keys when first asked). So the first pinyin search or
// keystroke in the filter box finds the keys ready, and the window is never held for the minutes' worth of the
// transliterator's first use. A search under way holds the directory: its rows are then not brought up to date.
class DirectoryWarmer : public QObject
{
public:
    static constexpr int SliceMs = 20;

    DirectoryWarmer(LiveDirectory &directory, QObject *parent = nullptr);
    ~DirectoryWarmer() override;

    void start(const PersonStore &store);
    // Ends the work at once; keys being made are thrown away.
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

private:
    struct Job;
    // One visit of the timer; true once there is nothing more to do.
    bool slice();

    LiveDirectory &m_directory;
    const PersonStore *m_store = nullptr;
    QTimer m_timer;
    std::shared_ptr<Job> m_job;
    std::thread m_worker;
};

} // namespace yw
