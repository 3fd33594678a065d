// Every template program that comes with the builder, as a user gets it: the project opens
// whole, "kivo build" makes a program of it, and the program, running in a process of its own
// on a private X display, does its main job when it is used through its windows (real clicks
// and keystrokes). What the program did is read from its step trace and from the files it
// wrote.

#include "../../support/PrivateDisplay.h"
#include "../../support/RequiredTools.h"
#include "../../support/ToneWave.h"
#include "builder/RunTrace.h"
#include "database/TableGenerator.h"
#include "database/WizardResult.h"
#include "functions/ActionCatalogue.h"
#include "itemwidgets/ItemWidgetFactory.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

using namespace kivo;

namespace {

// Both the builder binary and the template folder come from the build output folder given at
// compile time.
const QString kBuilder = QStringLiteral(KIVO_OUT_DIR "/kivo");
const QString kTemplates = QStringLiteral(KIVO_OUT_DIR "/data/templates/");
// Generous: the machine may be busy building while the tests run.
constexpr int kWaitMs = 30000;

// Renders trace steps one per line as "caption: result values", with values joined by "|", for
// failure messages.
QString joined(const std::vector<RunTraceEntry>& steps)
{
    QStringList lines;
    for (const RunTraceEntry& step : steps)
        lines << step.caption + QStringLiteral(": ") + step.resultText() + QStringLiteral(" ") +
                     step.values.join(u'|');
    return lines.join(u'\n');
}

// Returns an empty string when the file cannot be opened, so a missing file compares as having no
// lines.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each data row reads a template, builds it with `kivo build`, starts the program on the private
// display and runs that template's driver. The drivers click and type through xdotool at
// coordinates taken from the template's item geometry, then wait for the matching steps in the
// program's trace file.
class TemplateProgramsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One temporary folder serves every data row: each row puts its built program, trace file
        // and home folder in it under the template's file name.
        QVERIFY(m_dir.isValid());
        // Qt refuses a runtime folder that others could read.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("xdg"))));
        QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("xdg")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
        // A display that fails to start is recorded, not fatal here, so each row still checks that
        // its template opens and builds before it skips or fails on the display.
        m_displayProblem = m_display.start();
    }

    void templateWorks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("tip calculator") << "01-tip-calculator";
        QTest::newRow("guest book") << "02-guest-book";
        QTest::newRow("quiz") << "03-quiz";
        QTest::newRow("picture viewer") << "04-picture-viewer";
        QTest::newRow("alarm clock") << "05-alarm-clock";
        QTest::newRow("media player") << "06-media-player";
        QTest::newRow("web kiosk") << "07-web-kiosk";
        QTest::newRow("contact list") << "09-contact-list";
    }

    // Runs once per template file named in `templateWorks_data`.
    void templateWorks()
    {
        QFETCH(QString, file);
        const QString source = kTemplates + file + QStringLiteral(".kivo");

        // It opens whole: nothing for the builder to call damaged.
        QFile document(source);
        QVERIFY2(document.open(QIODevice::ReadOnly), qPrintable(source));
        m_project = TProject();
        const ReadResult read = KivoProject::readDocument(m_project, document.readAll());
        // `complete` has to be set: a partly read template counts as a failure.
        QVERIFY(read.complete);

        // "kivo build" makes a program of it (it names the file it wrote), as a user gets it
        // from "Save Program": the portable form.
        QProcess build;
        build.start(kBuilder,
                    {QStringLiteral("build"), source, QStringLiteral("-o"), m_dir.filePath(file)});
        QVERIFY(build.waitForFinished(kWaitMs));
        QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
        // The first line the build prints on standard output is taken as the path of the program
        // it wrote.
        const QString program =
            QString::fromLocal8Bit(build.readAllStandardOutput()).split(u'\n').first().trimmed();
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

        if (!m_displayProblem.isEmpty()) {
            // Missing display tools lead to a skip unless the test support says missing tools must
            // fail; any other display problem always fails.
            if (testsupport::PrivateDisplay::toolsMissing() && !testsupport::missingToolsFail())
                QSKIP(qPrintable(m_displayProblem));
            QFAIL(qPrintable(m_displayProblem));
        }
        // Each template gets a home folder of its own, so files one program writes are never seen
        // by another.
        m_home = m_dir.filePath(file + QStringLiteral("-home"));
        QVERIFY(QDir().mkpath(m_home));
        // Opening a wizard-made template in the builder makes its database file, as the
        // wizard's "Finish" does; here for the home folder the program gets.
        if (m_project.Type == TProject::kDataApplication) {
            // The database lives at "~/Contacts.mdb", which the program resolves against the
            // `HOME` set below, so it is created in that home folder before the start.
            const TConnectionSettings connection = projectConnection(m_project);
            QCOMPARE(connection.Location, QStringLiteral("~/Contacts.mdb"));
            QVERIFY(createDatabaseFile(m_home + QStringLiteral("/Contacts.mdb")));
        }
        const QString tracePath = m_dir.filePath(file + QStringLiteral(".trace"));
        // The old trace is removed and the queued steps dropped, so nothing from an earlier row or
        // run is read as this run's steps.
        QFile::remove(tracePath);
        m_trace.setPath(tracePath);
        m_pending.clear();

        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // These variables tell the program to show no dialog and to write its step trace to
        // `tracePath`; `KIVO_RUNTIME_DUMP` is removed in case the calling environment sets it.
        environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
        environment.insert(QStringLiteral("KIVO_RUNTIME_TRACE"), tracePath);
        environment.insert(QStringLiteral("HOME"), m_home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           m_dir.filePath(QStringLiteral("xdg")));
        environment.remove(QStringLiteral("KIVO_RUNTIME_DUMP"));
        running.setProcessEnvironment(environment);
        running.start(program, {});
        QVERIFY(running.waitForStarted());
        // Runs on every way out of this test: on a failure it first logs the program's standard
        // error and its trace, then stops the program, asking first and killing it if it has not
        // ended within 5 s.
        auto stop = qScopeGuard([&running, tracePath] {
            if (QTest::currentTestFailed())
                qWarning("the program %s; it wrote:\n%s\nIts steps:\n%s",
                         running.state() == QProcess::Running ? "still ran" : "had ended",
                         running.readAllStandardError().constData(),
                         qPrintable(fileText(tracePath)));
            running.terminate();
            if (!running.waitForFinished(5000))
                running.kill();
            running.waitForFinished(2000);
        });
        // Stops waiting as soon as the program exits, so a crash at start shows up at once, with
        // its standard error, instead of a 30 s timeout.
        QTRY_VERIFY2_WITH_TIMEOUT(shown(m_project.ArrWindows[0].Title) ||
                                      running.state() == QProcess::NotRunning,
                                  "the program's window did not come", kWaitMs);
        QVERIFY2(running.state() == QProcess::Running, running.readAllStandardError().constData());

        // Each template file name maps to the driver that uses that program; `at` throws for a
        // name that has no driver.
        const std::map<QString, std::function<void()>> drivers = {
            {QStringLiteral("01-tip-calculator"), [this] { useTipCalculator(); }},
            {QStringLiteral("02-guest-book"), [this] { useGuestBook(); }},
            {QStringLiteral("03-quiz"), [this] { playQuiz(); }},
            {QStringLiteral("04-picture-viewer"), [this] { showAPicture(); }},
            {QStringLiteral("05-alarm-clock"), [this, &running] { ringTheAlarm(running); }},
            {QStringLiteral("06-media-player"), [this] { playASound(); }},
            {QStringLiteral("07-web-kiosk"), [this] { openALocalPage(); }},
            {QStringLiteral("09-contact-list"), [this] { addAContact(); }},
        };
        drivers.at(file)();
        // A failed check inside the driver only left the driver, so this check stops the test
        // here; the scope guard still stops the program.
        if (QTest::currentTestFailed())
            return;
        const QByteArray errors = running.readAllStandardError();
        // After the driver, the program's standard error must not report a failed step.
        QVERIFY2(!errors.contains("failed:"), errors.constData());
    }

private:
    // --- using the templates -------------------------------------------------------------------

    // Two bills and two tips: the labels show the tip and what each person pays.
    void useTipCalculator()
    {
        // Worked example: a bill of 80 at 15 % gives a tip of 12.00 and 92.00 per the second
        // label; the first two steps of the click's event carry these as their last values.
        type(0, QStringLiteral("Bill"), QStringLiteral("80"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")})); // to the tip, 15 %
        click(0, QStringLiteral("Calculate"));
        std::vector<RunTraceEntry> steps = stepsOfNextEvent(2);
        QVERIFY2(steps.size() == 2, qPrintable(joined(steps)));
        QCOMPARE(steps[0].values.last(), QStringLiteral("12.00"));
        QCOMPARE(steps[1].values.last(), QStringLiteral("92.00"));

        type(0, QStringLiteral("Bill"), QStringLiteral("45.50"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
        // Down moves the tip choice from 15 % to 20 %: 45.50 × 0.20 = 9.10 and 45.50 + 9.10 =
        // 54.60.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Down")})); // 20 %
        click(0, QStringLiteral("Calculate"));
        steps = stepsOfNextEvent(2);
        QVERIFY2(steps.size() == 2, qPrintable(joined(steps)));
        QCOMPARE(steps[0].values.last(), QStringLiteral("9.10"));
        QCOMPARE(steps[1].values.last(), QStringLiteral("54.60"));
    }

    // Two guests sign: the book file in the home folder grows by a line each.
    void useGuestBook()
    {
        // The program's start produces one step, which has to complete before the form is used.
        std::vector<RunTraceEntry> launch = stepsOfNextEvent(1);
        QVERIFY2(launch.size() == 1 && launch[0].result == RunTraceEntry::Result::Done,
                 qPrintable(joined(launch)));
        const QString book = m_home + QStringLiteral("/Guest Book.txt");
        QStringList expected;
        for (const auto& [guest, message] :
             {std::pair{QStringLiteral("Ada"), QStringLiteral("Hello from Ada")},
              std::pair{QStringLiteral("Bob"), QStringLiteral("Nice place")}}) {
            type(0, QStringLiteral("GuestName"), guest);
            type(0, QStringLiteral("Message"), message);
            click(0, QStringLiteral("Sign"));
            const std::vector<RunTraceEntry> steps = stepsOfNextEvent(5);
            QVERIFY2(steps.size() == 5, qPrintable(joined(steps)));
            for (size_t s = 0; s < 4; ++s)
                QVERIFY2(steps[s].result == RunTraceEntry::Result::Done, qPrintable(joined(steps)));
            // The reminder to type a name is for a guest without one.
            QCOMPARE(steps[4].result, RunTraceEntry::Result::Skipped);
            // Lines accumulate, so after Bob signs, the file has to hold Ada's line followed by
            // Bob's.
            expected << guest + QStringLiteral(": ") + message;
            // One line per guest (the program writes the line ends of the platform it was
            // made for, CR LF).
            QCOMPARE(fileText(book).split(QRegularExpression(QStringLiteral("\r?\n")),
                                          Qt::SkipEmptyParts),
                     expected);
        }
    }

    // Start, two right answers and one wrong: the score window says 2 of 3.
    void playQuiz()
    {
        click(0, QStringLiteral("StartQuiz"));
        // Starting the quiz has to produce two steps, both completed.
        QVERIFY2(allDone(stepsOfNextEvent(2)), "starting the quiz");
        struct Answer
        {
            QString window;
            int option;
            bool right;
        };
        const std::vector<Answer> answers = {
            {QStringLiteral("Question1"), 1, true},  // Paris
            {QStringLiteral("Question2"), 0, false}, // six legs
            {QStringLiteral("Question3"), 0, true},  // Mercury
        };
        std::vector<RunTraceEntry> steps;
        for (size_t q = 0; q < answers.size(); ++q) {
            // Question windows are found by name in the template, and each one's title is awaited
            // before its options are clicked.
            const int window = windowIndex(answers[q].window);
            QTRY_VERIFY_WITH_TIMEOUT(shown(title(window)), kWaitMs);
            chooseOption(window, QStringLiteral("Answers%1").arg(q + 1), answers[q].option);
            click(window, QStringLiteral("Next%1").arg(q + 1));
            // Each question's Next gives three steps, and the last one gives four, including the
            // step that sets the score text.
            const size_t count = q + 1 < answers.size() ? 3 : 4;
            steps = stepsOfNextEvent(count);
            QVERIFY2(steps.size() == count, qPrintable(joined(steps)));
            // The point is given only for the right answer.
            QCOMPARE(steps[0].result, answers[q].right ? RunTraceEntry::Result::Done
                                                       : RunTraceEntry::Result::Skipped);
        }
        // After the loop, `steps` holds the last question's four steps; the third carries the
        // score message for two right answers out of three.
        QCOMPARE(steps[2].values.last(), QStringLiteral("You scored 2 out of 3."));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("Your Score")), kWaitMs);
    }

    // A picture made here, its path typed: the image item loads it.
    void showAPicture()
    {
        // A 64×48 solid-colour PNG is written into the program's home folder, so its path is known
        // and readable.
        const QString path = m_home + QStringLiteral("/sunset.png");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 90, 40));
        QVERIFY(picture.save(path));
        type(0, QStringLiteral("PicturePath"), path);
        click(0, QStringLiteral("ShowPicture"));
        // The image-load step has to complete and name the typed path as its last value.
        const RunTraceEntry shown = nextStepOf(kActionImageLoad);
        QVERIFY2(shown.result == RunTraceEntry::Result::Done, qPrintable(shown.resultText()));
        QCOMPARE(shown.values.last(), path);
    }

    // A sound the test made opens and plays; pausing it works on what plays.
    void playASound()
    {
        const QString path = m_home + QStringLiteral("/tone.wav");
        // Writes a 3000-unit tone to a WAV file with the test support helper.
        QVERIFY(testsupport::writeWavTone(path, 3000));
        type(0, QStringLiteral("TrackPath"), path);
        click(0, QStringLiteral("Play"));
        const RunTraceEntry played = nextStepOf(kActionMediaLoadPlay);
        QVERIFY2(played.result == RunTraceEntry::Result::Done, qPrintable(played.resultText()));
        QCOMPARE(played.values.last(), path);
        // Pause works on the sound started above, so the pause step has to complete too.
        click(0, QStringLiteral("PauseResume"));
        const RunTraceEntry paused = nextStepOf(kActionMediaPausePlay);
        QVERIFY2(paused.result == RunTraceEntry::Result::Done, qPrintable(paused.resultText()));
    }

    // The alarm set for this minute rings once: the beep, the balloon message, the status.
    void ringTheAlarm(QProcess& running)
    {
        // Far enough from the next minute that the alarm's minute is still on when it is set.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().second() < 50, kWaitMs);
        // The alarm is set to the current minute in "hh:mm" form, so it can ring on the program's
        // next tick.
        const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm"));
        type(0, QStringLiteral("AlarmTime"), now);
        click(0, QStringLiteral("SetAlarm"));
        // Only a completed beep step is accepted; beep steps that ticks skipped before the alarm
        // time matched are passed over.
        const RunTraceEntry beep = nextStepOf(kActionBeep, RunTraceEntry::Result::Done);
        QVERIFY2(beep.result == RunTraceEntry::Result::Done, qPrintable(beep.resultText()));
        const RunTraceEntry balloon = nextStepOf(kActionTrayBalloon);
        QVERIFY2(balloon.result == RunTraceEntry::Result::Done, qPrintable(balloon.resultText()));
        const QByteArray message = QStringLiteral("message: Wake up! It is %1.").arg(now).toUtf8();
        QByteArray output;
        // `readAllStandardOutput` consumes what it returns, so the output is collected across
        // polls until the balloon's message appears.
        QTRY_VERIFY_WITH_TIMEOUT((output += running.readAllStandardOutput()).contains(message),
                                 kWaitMs);
        // It rang once: the next ticks skip the alarm's steps.
        const RunTraceEntry next = nextStepOf(kActionBeep);
        QCOMPARE(next.result, RunTraceEntry::Result::Skipped);
    }

    // A page on this computer, its address typed: the browser opens it.
    void openALocalPage()
    {
        const QString page = m_home + QStringLiteral("/welcome.html");
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Welcome</title></head><body><h1>Welcome to the kiosk</h1>"
                   "</body></html>");
        file.close();
        const QString address = QUrl::fromLocalFile(page).toString();
        type(0, QStringLiteral("Address"), address);
        click(0, QStringLiteral("Go"));
        const RunTraceEntry opened = nextStepOf(kActionBrowserOpen);
        QVERIFY2(opened.result == RunTraceEntry::Result::Done, qPrintable(opened.resultText()));
        QCOMPARE(opened.values.last(), address);
    }

    // The sample contacts come at the first start; a contact added through the form is in the
    // database file, and the list of all contacts opens.
    void addAContact()
    {
        for (int statement = 0; statement < 2; ++statement) {
            // The first two SQL steps after the start are the statements that put in the sample
            // contacts.
            const RunTraceEntry samples = nextStepOf(kActionExecuteSql);
            QVERIFY2(samples.result == RunTraceEntry::Result::Done,
                     qPrintable(samples.resultText()));
        }
        const QString file = m_home + QStringLiteral("/Contacts.mdb");
        QCOMPARE(rows(file, QStringLiteral("select name from contacts order by name")),
                 (QStringList{QStringLiteral("Ada Lovelace"), QStringLiteral("Alan Turing"),
                              QStringLiteral("Grace Hopper")}));

        click(0, QStringLiteral("contacts_ds"));
        // The add form is the template's "Window3"; its title is checked first, so that the window
        // search below looks for the right title.
        const int form = windowIndex(QStringLiteral("Window3"));
        QCOMPARE(title(form), QStringLiteral("Add New Record"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(title(form)), kWaitMs);
        type(form, QStringLiteral("name_db"), QStringLiteral("Marie Curie"));
        type(form, QStringLiteral("phone_db"), QStringLiteral("555-0199"));
        type(form, QStringLiteral("email_db"), QStringLiteral("marie@example.com"));
        click(form, QStringLiteral("SaveButton"));
        const RunTraceEntry added = nextStepOf(kActionAddRecord);
        QVERIFY2(added.result == RunTraceEntry::Result::Done, qPrintable(added.resultText()));
        QCOMPARE(rows(file, QStringLiteral("select phone, email from contacts where name = "
                                           "'Marie Curie'")),
                 QStringList{QStringLiteral("555-0199|marie@example.com")});
        // Three sample contacts plus the one added give a count of 4.
        QCOMPARE(rows(file, QStringLiteral("select count(*) from contacts")),
                 QStringList{QStringLiteral("4")});

        // The form has to close after saving before the list button on window 0 is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(title(form)), kWaitMs);
        click(0, QStringLiteral("contacts_vr"));
        const RunTraceEntry listed = nextStepOf(kActionDBGridLoadTable);
        QVERIFY2(listed.result == RunTraceEntry::Result::Done, qPrintable(listed.resultText()));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("View All: Contacts")), kWaitMs);
    }

    // Each row of a query on an SQLite file, its fields joined by "|".
    static QStringList rows(const QString& file, const QString& sql)
    {
        // Rows are collected inside the inner block so the connection and query are destroyed
        // before `removeDatabase`; Qt warns when a connection is removed while still in use.
        QStringList found;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            db.setDatabaseName(file);
            QSqlQuery query(db);
            // An open or query failure becomes one "error: …" row, so the caller's comparison
            // shows the error text.
            if (!db.open() || !query.exec(sql))
                found << QStringLiteral("error: ") + query.lastError().text();
            while (query.next()) {
                QStringList fields;
                for (int f = 0; f < query.record().count(); ++f)
                    fields << query.value(f).toString();
                found << fields.join(u'|');
            }
        }
        // Removing the "look" connection lets the next call add it again under the same name.
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return found;
    }

    // --- driving the running program ----------------------------------------------------------

    int windowIndex(const QString& name) const
    {
        for (size_t w = 0; w < m_project.ArrWindows.size(); ++w)
            if (m_project.ArrWindows[w].Name == name)
                return int(w);
        // Returns -1 when no window of the template has that name.
        return -1;
    }
    QString title(int window) const { return m_project.ArrWindows[size_t(window)].Title; }
    // A window counts as shown when a visible window with exactly that title exists on the private
    // display.
    bool shown(const QString& title) const { return !windowId(title).isEmpty(); }

    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        return environment;
    }

    // Asks xdotool for visible windows whose whole name equals `title`: it is escaped and anchored
    // with ^ and $. Returns the first ID printed, or an empty string when none was found.
    QString windowId(const QString& title) const
    {
        QProcess search;
        search.setProcessEnvironment(displayEnvironment());
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"),
                      QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        search.waitForFinished(kWaitMs);
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first();
    }

    bool xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(displayEnvironment());
        tool.start(QStringLiteral("xdotool"), arguments);
        // Succeeds only when xdotool finishes within the wait time and exits with 0.
        return tool.waitForFinished(kWaitMs) && tool.exitCode() == 0;
    }

    const TItem& item(int window, const QString& name) const
    {
        for (const TItem& each : m_project.ArrWindows[size_t(window)].ArrItems)
            if (each.Name == name)
                return each;
        // An unknown item name stops the whole test run at once, since no position could be worked
        // out for it.
        qFatal("the template's window %d has no item %s", window, qPrintable(name));
    }

    void clickAt(int window, const QPoint& at)
    {
        QString id;
        // Waits until the window is visible and takes its ID; the point is then relative to that
        // window.
        QTRY_VERIFY_WITH_TIMEOUT(!(id = windowId(title(window))).isEmpty(), kWaitMs);
        // Moves the pointer to the point inside the window and clicks the left button.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                         QStringLiteral("1")}));
    }

    void click(int window, const QString& name)
    {
        const TItem& clicked = item(window, name);
        // Clicks the item's centre from its design geometry; for example, X = 10, Width = 100, Y =
        // 20, Height = 30 gives the point (60, 35).
        clickAt(window, QPoint(clicked.X + clicked.Width / 2, clicked.Y + clicked.Height / 2));
    }

    void type(int window, const QString& name, const QString& text)
    {
        click(window, name);
        // Ctrl+A selects the field's old text, so the typed text replaces it instead of adding to
        // it.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        // Types with a 5 ms delay between keys.
        QVERIFY(xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}));
    }

    // Where an option of a radio button group sits: the group is laid out here with the same
    // item widgets the program uses, and the option's round button is clicked.
    void chooseOption(int window, const QString& group, int option)
    {
        const TWindow& design = m_project.ArrWindows[size_t(window)];
        QWidget surface;
        // The copy is laid out off screen: it exists only to measure where the option buttons sit.
        surface.setAttribute(Qt::WA_DontShowOnScreen);
        surface.resize(design.Width, design.Height);
        const WindowItemWidgets widgets = ItemWidgetFactory::buildWindow(design, &surface);
        surface.show();
        QCoreApplication::processEvents();
        QWidget* box = widgets.widget(group);
        QVERIFY(box);
        const QList<QRadioButton*> options = box->findChildren<QRadioButton*>();
        // `option` has to index one of the group's radio buttons.
        QVERIFY(option < options.size());
        QRadioButton* chosen = options[option];
        // Eight pixels in from the button's left edge, at half its height, lands on the round
        // indicator; `mapTo` turns this into window coordinates for `clickAt`.
        clickAt(window, chosen->mapTo(&surface, QPoint(8, chosen->height() / 2)));
    }

    std::vector<RunTraceEntry> stepsOfNextEvent(size_t count)
    {
        QElapsedTimer waited;
        waited.start();
        // Polls the trace every 50 ms until `count` steps are queued or the wait time runs out.
        while (m_pending.size() < count && waited.elapsed() < kWaitMs) {
            for (RunTraceEntry& entry : m_trace.readNew())
                m_pending.push_back(std::move(entry));
            if (m_pending.size() < count)
                QTest::qWait(50);
        }
        // On a timeout fewer than `count` steps come back, so the caller's size check fails with
        // the steps that did come; any steps beyond `count` stay queued for the next call.
        const size_t taken = std::min(count, m_pending.size());
        std::vector<RunTraceEntry> steps(m_pending.begin(), m_pending.begin() + qsizetype(taken));
        m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(taken));
        return steps;
    }

    // The next step of that kind, with that result when one is given; the steps of other
    // events (a timer's, say) before it are passed over.
    RunTraceEntry nextStepOf(int actionId,
                             std::optional<RunTraceEntry::Result> result = std::nullopt)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kWaitMs) {
            for (RunTraceEntry& entry : m_trace.readNew())
                m_pending.push_back(std::move(entry));
            // Steps that do not match are dropped from the queue for good, so a later call will
            // not see them.
            while (!m_pending.empty()) {
                RunTraceEntry entry = std::move(m_pending.front());
                m_pending.erase(m_pending.begin());
                if (entry.actionId == actionId && (!result || entry.result == *result))
                    return entry;
            }
            QTest::qWait(50);
        }
        // On a timeout a made-up failed step with a reason is returned, so the caller's result
        // check fails with that text.
        RunTraceEntry none;
        none.result = RunTraceEntry::Result::Failed;
        none.reason = QStringLiteral("the step never came");
        return none;
    }

    static bool allDone(const std::vector<RunTraceEntry>& steps)
    {
        // An empty list counts as not done.
        return !steps.empty() &&
               std::all_of(steps.begin(), steps.end(), [](const RunTraceEntry& step) {
                   return step.result == RunTraceEntry::Result::Done;
               });
    }

    QTemporaryDir m_dir;
    testsupport::PrivateDisplay m_display;
    QString m_displayProblem;
    // The template read in the current data row; the helpers take window names, titles and item
    // geometry from it.
    TProject m_project;
    QString m_home;
    RunTraceReader m_trace;
    // Steps read from the trace but not yet used; `stepsOfNextEvent` and `nextStepOf` both take
    // from it, in order.
    std::vector<RunTraceEntry> m_pending;
};

QTEST_MAIN(TemplateProgramsTest)
#include "TemplateProgramsTest.moc"
