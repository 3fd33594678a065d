#pragma once

#include <QString>

#include <stdexcept>

namespace kivo {

// A step cannot do what it was asked to: the reason is shown to the program's user as it
// stands, so it is written for them. Thrown inside the engine and turned into a failed step by
// the runner; it never leaves the engine.
class StepError : public std::runtime_error
{
public:
    explicit StepError(const QString& reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {}

    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace kivo
