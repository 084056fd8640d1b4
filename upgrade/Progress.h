// What the upgrade run shows while it imports: a small window with a first
// line, a status line and a progress bar, and an error box when a database
// cannot be opened. Without a display the same lines go to the console.
#pragma once

#include <QString>

#include <cstdio>

namespace qv::upgrade {

class ProgressView {
public:
    virtual ~ProgressView();

    virtual void open(const QString &firstLine) = 0;
    virtual void setStatus(const QString &line) = 0;
    virtual void showBar(int maximum) = 0; // range 0..maximum, step 1
    virtual void step() = 0;
    virtual void resetBar() = 0;
    virtual void close() = 0;
    // The error box, caption "错误", owned by the progress window.
    virtual void showError(const QString &text) = 0;
};

// Lines on standard output, errors on standard error.
class ConsoleProgress : public ProgressView {
public:
    explicit ConsoleProgress(std::FILE *out = stdout, std::FILE *err = stderr) : m_out(out), m_err(err) {}

    void open(const QString &firstLine) override;
    void setStatus(const QString &line) override;
    void showBar(int maximum) override;
    void step() override;
    void resetBar() override;
    void close() override;
    void showError(const QString &text) override;

private:
    void print(std::FILE *stream, const QString &line);

    std::FILE *m_out;
    std::FILE *m_err;
    int m_maximum = 0;
    int m_position = 0;
};

} // namespace qv::upgrade
