#pragma once

#include "model/GlobalFunctionsU.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"
#include "platform/PrivateTemp.h"
#include "reporting/ErrorReport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Failures name texts as text, not as the bytes of a QString.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kivo::test {

// A test whose temporary folder (TMPDIR: extracted pictures, pasted copies) is a folder of its
// own and whose error reports go nowhere; both are put back afterwards.
class PrivateTempTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        m_previousDelivery = setReportDelivery(false);
    }
    void TearDown() override
    {
        setReportDelivery(m_previousDelivery);
        qputenv("TMPDIR", m_previousTmp);
    }

    QString tempPath(const QString& name) const { return m_temp.filePath(name); }

    QTemporaryDir m_temp;

private:
    QByteArray m_previousTmp;
    bool m_previousDelivery = true;
};

inline QString fixture(const QString& name)
{
    return QStringLiteral(KIVO_FIXTURES_DIR "/") + name;
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Collects the reports made while it lives, and keeps them from reaching the network.
class ReportCollector
{
public:
    ReportCollector()
    {
        m_previous =
            setReportObserver([this](const ExceptionReport& report) { reports.push_back(report); });
    }
    ~ReportCollector() { setReportObserver(m_previous); }
    std::vector<ExceptionReport> reports;

private:
    ReportObserver m_previous;
    bool m_previousDelivery = true;
};

// Values that legitimately change between runs: action identifiers are drawn anew on every
// read, and extracted files lie in this process's private folder, in a folder named after their
// content. Only that folder part is replaced: the file name after it is compared as it is, so
// a name that grows from one read to the next still shows.
inline QByteArray normaliseDocument(QByteArray document)
{
    QString text = QString::fromLatin1(document);
    static const QRegularExpression uniqueId(QStringLiteral("<UniqueID>\\d+</UniqueID>"));
    text.replace(uniqueId, QStringLiteral("<UniqueID>#</UniqueID>"));
    const QRegularExpression extracted(QRegularExpression::escape(PrivateTemp::sessionFolder()) +
                                       QStringLiteral("[0-9a-z]+/"));
    text.replace(extracted, QStringLiteral("<extracted>/"));
    return text.toLatin1();
}

// Path elements that name files of the machine that wrote the document (the fixtures' folder,
// the private temporary folder): reduced to their file name part, which is all a read keeps.
inline QByteArray pathsToFileNames(QByteArray document)
{
    QString text = QString::fromLatin1(document);
    static const QRegularExpression pathElement(QStringLiteral(
        "<(Location|MouseOffLocation|MouseOnLocation|MouseDownLocation|BGImage|SplashPath)>"
        "([^<]*)</\\1>"));
    QString result;
    qsizetype last = 0;
    auto it = pathElement.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        result +=
            QStringLiteral("<%1>%2</%1>").arg(match.captured(1), fileNamePart(match.captured(2)));
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result.toLatin1();
}

// Compares two documents and, when they differ, shows where with some context around it.
inline testing::AssertionResult sameDocument(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    return testing::AssertionFailure()
           << "documents differ at byte " << at << " (sizes " << actual.size() << " and "
           << expected.size() << ")\n  actual:   ..." << actual.mid(from, 160).toStdString()
           << "\n  expected: ..." << expected.mid(from, 160).toStdString();
}

inline QByteArray writeToBytes(TProject& project, const QString& path)
{
    KivoProject::writeProject(project, path);
    return readBytes(path);
}

} // namespace kivo::test
