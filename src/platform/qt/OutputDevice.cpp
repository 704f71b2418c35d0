// OutputDevice: checked writes of an output file for Qt's writers.
#include "platform/qt/OutputDevice.h"

#include "platform/CancelPoll.h"
#include "platform/Errors.h"

namespace perlido {

OutputDevice::OutputDevice(const std::string& target) : m_file(target)
{
    // Opening write-only marks the device open, which Qt's writers need before they write; the
    // file itself was made by m_file.
    QIODevice::open(QIODevice::WriteOnly);
}

OutputDevice::~OutputDevice()
{
    QIODevice::close();
}

qint64 OutputDevice::writeData(const char* data, qint64 size)
{
    // While discarding, the bytes are reported as written so the writer ends quietly.
    if (m_discarding) return size;
    if (m_failure || m_cancelled) return -1;
    // A cancel seen on a device that may not be cancelled only counts as progress.
    if (m_watch && m_watch->advance(std::uint64_t(size)) && m_mayCancel) {
        m_cancelled = true;
        return -1;
    }
    try {
        m_file.write(data, std::size_t(size));
    } catch (const PerlidoError& e) {
        // Only the first failure is kept, since any later write returns -1 above.
        m_failure = e.what();
        return -1;
    }
    return size;
}

void OutputDevice::throwIfFailed() const
{
    if (m_failure) throw PerlidoError(*m_failure, m_file.target());
}

void OutputDevice::closeFile()
{
    throwIfFailed();
    m_file.close();
}

void OutputDevice::commit()
{
    throwIfFailed();
    m_file.commit();
}

void OutputDevice::discard() noexcept
{
    m_discarding = true;
    m_file.discard();
}

}  // namespace perlido
