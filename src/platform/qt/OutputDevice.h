// OutputDevice: a QIODevice that writes an output file through OutputFile (temporary name,
// every write checked, rename on commit), for the writers of PNG pages (PngWriter,
// QImageWriter). Under a job's watch every write shows its progress and keeps the windows
// answering; a device that may be cancelled refuses further writes once a cancel is seen.
#pragma once

#include "platform/OutputFile.h"

#include <QIODevice>

#include <memory>
#include <optional>
#include <string>

namespace perlido {

class CancelPoll;

class OutputDevice : public QIODevice {
public:
    // Makes the temporary file for target; throws PerlidoError when it cannot.
    explicit OutputDevice(const std::string& target);
    ~OutputDevice() override;

    void setWatch(CancelPoll* watch, bool mayCancel)
    {
        m_watch = watch;
        m_mayCancel = mayCancel;
    }
    // Further writes are swallowed (the output is being dropped).
    void setDiscarding() { m_discarding = true; }

    bool isSequential() const override { return true; }

    // The first write failure, when there was one.
    const std::optional<std::string>& failure() const { return m_failure; }
    bool cancelled() const { return m_cancelled; }

    // Throws the write failure, when there was one (the temporary file is gone then).
    void throwIfFailed() const;
    // Flushes and closes the temporary file (it keeps its temporary name); throws on failure.
    void closeFile();
    // Closes when still open and renames the file into place; throws on failure.
    void commit();
    void discard() noexcept;
    const std::string& target() const { return m_file.target(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    OutputFile m_file;
    CancelPoll* m_watch = nullptr;
    bool m_mayCancel = false;
    bool m_cancelled = false;
    bool m_discarding = false;
    std::optional<std::string> m_failure;
};

}  // namespace perlido
