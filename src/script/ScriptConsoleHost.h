#pragma once

#include "script/ScriptHost.h"

#include <atomic>
#include <cstdio>

namespace kivo {

// The host of `kivo script FILE`: output and messages go to standard output, questions are read
// from standard input, and there are no program windows to reach.
class ScriptConsoleHost : public ScriptHost
{
public:
    explicit ScriptConsoleHost(FILE* out = stdout, FILE* in = stdin) : m_out(out), m_in(in) {}

    // Thread-safe: the running script stops at its next check.
    void requestStop() { m_stop.store(true); }

    bool hasProgramWindows() const override { return false; }
    std::optional<QString> findWindow(const QString&) const override { return std::nullopt; }
    std::optional<ScriptItemRef> findItem(const QString&, const QString&) const override
    {
        return std::nullopt;
    }
    QVariant property(const ScriptItemRef& target, ScriptProperty, int) override;
    void setProperty(const ScriptItemRef& target, ScriptProperty, int, const QVariant&) override;
    void callMethod(const ScriptItemRef& target, ScriptItemMethod, const QVariant&) override;
    void write(const QString& text) override;
    void showMessage(const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    bool askYesNo(const QString& question) override;
    void beep() override;
    void closeProgram() override {}
    bool shouldStop() override { return m_stop.load(std::memory_order_relaxed); }

private:
    [[noreturn]] static void noWindow(const ScriptItemRef& target);
    QString readLine();

    FILE* m_out;
    FILE* m_in;
    std::atomic<bool> m_stop{false};
};

} // namespace kivo
