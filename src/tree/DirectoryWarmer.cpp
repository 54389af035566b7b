#include "tree/DirectoryWarmer.h"

#include "store/PersonStore.h"
#include "tree/LiveDirectory.h"

#include <QDeadlineTimer>

#include <atomic>
#include <vector>

namespace yw
{

// The texts copied for the worker and the keys it makes; the flags are the only things both threads touch while
// it runs.
struct DirectoryWarmer::Job {
    quint64 generation = 0;
    std::vector<QString> captions;
    std::vector<QString> names;
    std::vector<LiveDirectory::RowKeys> keys;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
};

DirectoryWarmer::DirectoryWarmer(LiveDirectory &directory, QObject *parent) : QObject(parent), m_directory(directory)
{
    setObjectName(QStringLiteral("拼音准备"));
    m_timer.setObjectName(QStringLiteral("拼音准备时钟"));
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (slice())
            stop();
    });
}

DirectoryWarmer::~DirectoryWarmer()
{
    stop();
}

void DirectoryWarmer::start(const PersonStore &store)
{
    stop();
    m_store = &store;
    m_timer.setInterval(0);
    m_timer.start();
}

void DirectoryWarmer::stop()
{
    m_timer.stop();
    if (m_job)
        m_job->cancelled = true;
    if (m_worker.joinable())
        m_worker.join();
    m_job.reset();
}

bool DirectoryWarmer::slice()
{
    if (!m_store || !m_store->isOpen())
        return true;
    if (m_job) {
        // Waiting for the worker: nothing to do on this thread until it is done.
        if (!m_job->done)
            return false;
        m_worker.join();
        const std::shared_ptr<Job> job = std::move(m_job);
        m_directory.takeKeys(job->generation, std::move(job->keys));
        return true;
    }
    if (!m_directory.isHeld()) {
        bool ok = true;
        if (!m_directory.update(*m_store, QDeadlineTimer(SliceMs), &ok))
            return false;
        if (!ok)
            return true;
    }
    if (m_directory.hasAllKeys() || m_directory.size() == 0)
        return true;
    auto job = std::make_shared<Job>();
    job->generation = m_directory.generation();
    m_directory.copyTexts(&job->captions, &job->names);
    m_job = job;
    m_worker = std::thread([job] {
        job->keys.reserve(job->names.size());
        for (size_t i = 0; i < job->names.size() && !job->cancelled; ++i) {
            job->keys.push_back({true, pinyin::makeKey(job->captions[i]),
                                 pinyin::makeKey(job->names[i], pinyin::TextKind::PersonName)});
        }
        if (job->cancelled)
            job->keys.clear();
        job->done = true;
    });
    // The worker takes a while: look in now and then rather than at every turn of the event loop.
    m_timer.setInterval(15);
    return false;
}

} // namespace yw
