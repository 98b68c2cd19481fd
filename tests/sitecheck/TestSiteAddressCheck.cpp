#include "SiteAddressCheck.h"
#include "TestHttpServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

using Kind = SiteCheckOutcome::Kind;

// The server's answers for some paths; every other path answers as others says (200 by default).
QJsonObject routes(const QJsonObject& byPath, const QJsonObject& others = {})
{
    return QJsonObject {{"routes", byPath}, {"default", others}};
}

QJsonObject route(int status, const QString& location = QString())
{
    QJsonObject r {{"status", status}};
    if (!location.isEmpty())
        r.insert("location", location);
    return r;
}

// A row of outcomes(), which checks the address /p: text is the outcome's
// text with @ standing for the server's address (the text depends on the
// kind alone, so it tells wrong kinds apart too); asked, when not empty,
// "METHOD path" of every request.
void row(
    const char* name, const QJsonObject& config, const QString& text, const QString& detail, const QStringList& asked)
{
    QTest::newRow(name) << config << text << detail << asked;
}

} // namespace

class TestSiteAddressCheck : public QObject {
    Q_OBJECT

private:
    // Runs a check of targets to its end and returns the results by site name.
    QHash<QString, SiteCheckResult> run(const QVector<SiteCheckTarget>& targets, SiteAddressCheck::Limits limits = {})
    {
        SiteAddressCheck check;
        check.setLimits(limits);
        check.setExtraCaCertificates(m_trusted);
        QHash<QString, SiteCheckResult> results;
        connect(&check, &SiteAddressCheck::siteChecked, this,
            [&results](const SiteCheckResult& result) { results.insert(result.siteName, result); });
        QSignalSpy finished(&check, &SiteAddressCheck::finished);
        check.start(targets);
        if (!finished.wait(60000))
            qWarning("the check did not finish");
        return results;
    }

    SiteAddressCheck::Limits quick(int maxRequests = 8, int pauseMs = 0, int timeoutMs = 1500) const
    {
        SiteAddressCheck::Limits limits;
        limits.maxRequests = maxRequests;
        limits.hostPauseMs = pauseMs;
        limits.requestTimeoutMs = timeoutMs;
        return limits;
    }

    std::unique_ptr<TestHttpServer> m_server;
    QList<QSslCertificate> m_trusted;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<TestHttpServer>(6, true);
        QVERIFY(m_server->isRunning());
    }

    void init()
    {
        m_server->reset();
        m_trusted.clear();
    }

    // Every kind of answer leads to its one outcome.
    void outcomes_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail"); // a part of the detail
        QTest::addColumn<QStringList>("asked");

        row("ok", routes({}), "OK", "", {"HEAD /p"});
        row("HEAD refused, GET answers", routes({{"/p", QJsonObject {{"head_status", 405}}}}), "OK", "",
            {"HEAD /p", "GET /p"});
        row("gone 404", routes({{"/p", route(404)}}), "Gone (404/410)", "", {"HEAD /p"});
        row("gone 410", routes({{"/p", route(410)}}), "Gone (404/410)", "", {"HEAD /p"});
        row("server error, GET too", routes({{"/p", route(500)}}), "Error 500", "", {"HEAD /p", "GET /p"});
        // The new address is where the permanent redirects end, not a temporary one after them.
        row("permanent, permanent, temporary",
            routes({{"/p", route(301, "/b")}, {"/b", route(308, "/c")}, {"/c", route(302, "/login")}}), "Moved to @/c",
            "", {"HEAD /p", "HEAD /b", "HEAD /c", "HEAD /login"});
        row("temporary first is no move", routes({{"/p", route(302, "/b")}, {"/b", route(301, "/c")}}), "OK", "",
            {"HEAD /p", "HEAD /b", "HEAD /c"});
        row("moved to a page that is gone", routes({{"/p", route(301, "/b")}, {"/b", route(404)}}), "Gone (404/410)",
            "", {"HEAD /p", "HEAD /b"});
        row("five redirects are followed",
            routes({{"/p", route(301, "/2")}, {"/2", route(301, "/3")}, {"/3", route(301, "/4")},
                {"/4", route(301, "/5")}, {"/5", route(301, "/6")}}),
            "Moved to @/6", "", {"HEAD /p", "HEAD /2", "HEAD /3", "HEAD /4", "HEAD /5", "HEAD /6"});
        row("redirect loop", routes({{"/p", route(302, "/p")}}), "Error 302", "More than 5 redirects",
            QStringList(6, "HEAD /p"));
        row("redirect to no web address", routes({{"/p", route(301, "ftp://127.0.0.1/x")}}), "Error 301",
            "no web address", {"HEAD /p"});
        // A server's Location cannot carry control characters into a result.
        row("escape sequence in the new address", routes({{"/p", route(301, "/x\x1b[2Jy")}}), "Moved to @/x%1B[2Jy", "",
            {"HEAD /p", "HEAD /x%1B[2Jy"});
        row("endless body is not waited for", routes({{"/p", QJsonObject {{"head_status", 501}, {"endless", true}}}}),
            "OK", "", {"HEAD /p", "GET /p"});
        row("never answers", routes({{"/p", QJsonObject {{"hang", true}}}}), "No answer", "within 1.5 seconds",
            {"HEAD /p"});
        // (The network library tries such a request twice.)
        row("closes without answer", routes({{"/p", QJsonObject {{"close", true}}}}), "No answer",
            "closed the connection without an answer", {});
    }

    void outcomes()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QStringList, asked);
        m_server->configure(config);
        const QString address = m_server->base() + "/p";
        const auto results = run({{"Site", address, SiteCheckField::Submit}}, quick());
        QVERIFY(results.contains("Site"));
        const SiteCheckResult result = results.value("Site");
        QCOMPARE(result.outcome.text(), text.replace('@', m_server->base()));
        QVERIFY2(result.outcome.detail.contains(detail), qPrintable(result.outcome.detail));
        QCOMPARE(result.address, address);
        QVERIFY(result.checkedAt.isValid());
        if (!asked.isEmpty())
            QCOMPARE(m_server->arrived(), asked);
    }

    void refusedConnectionIsNoAnswer()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const auto results
            = run({{"Closed", QString("http://127.0.0.1:%1/").arg(port), SiteCheckField::Home}}, quick());
        QCOMPARE(results.value("Closed").outcome.kind, Kind::NoAnswer);
        QCOMPARE(results.value("Closed").outcome.detail, QString("Connection refused"));
    }

    void fileAddresses()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("form page.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString there = QUrl::fromLocalFile(file.fileName()).toString() + "?site=A%20B";
        const QString missing = QUrl::fromLocalFile(dir.filePath("gone.html")).toString();
        const auto results
            = run({{"There", there, SiteCheckField::Submit}, {"Missing", missing, SiteCheckField::Submit}});
        QCOMPARE(results.value("There").outcome.kind, Kind::Ok);
        QCOMPARE(results.value("Missing").outcome.kind, Kind::Gone);
        QVERIFY(m_server->arrived().isEmpty());
    }

    // Nothing of the author goes out: no cookie a site set, no login written
    // into an address, and the user agent is a browser's.
    void noCookiesNoCredentials()
    {
        m_server->configure(routes({{"/set", QJsonObject {{"cookie", "session=secret"}}}, {"/auth", route(401)}}));
        QVector<SiteCheckTarget> targets;
        for (int i = 0; i < 3; ++i)
            targets.append({QString("Set %1").arg(i), m_server->base() + "/set", SiteCheckField::Home});
        targets.append(
            {"Login", QString("http://author:pass@127.0.0.1:%1/auth").arg(m_server->port()), SiteCheckField::Home});
        const auto results = run(targets, quick());
        QCOMPARE(results.size(), 4);
        QCOMPARE(results.value("Login").outcome.text(), QString("Error 401"));
        // The result names the address as the site list has it.
        QVERIFY(results.value("Login").address.contains("author:pass@"));
        const QList<QJsonObject> log = m_server->requests();
        QCOMPARE(log.size(), 5); // three HEADs of /set, HEAD and GET of /auth
        for (const QJsonObject& request : log) {
            QVERIFY2(request["cookie"].isNull(), qPrintable(request["cookie"].toString()));
            QVERIFY2(request["authorization"].isNull(), qPrintable(request["authorization"].toString()));
            QVERIFY(request["user_agent"].toString().startsWith("Mozilla/5.0 ("));
        }
    }

    void certificates()
    {
        m_server->configure(
            routes({{"/down", route(301, m_server->base() + "/plain")}, {"/up", route(301, "/secure")}}));
        // A certificate nobody vouches for.
        auto results = run({{"Self-signed", m_server->tlsBase() + "/up", SiteCheckField::Submit}});
        QCOMPARE(results.value("Self-signed").outcome.text(), QString("Certificate problem"));

        // Trusted, the same server is followed within https, never down to http.
        m_trusted = QSslCertificate::fromPath(m_server->certificateFile());
        QCOMPARE(m_trusted.size(), 1);
        results = run({{"Down", m_server->tlsBase() + "/down", SiteCheckField::Submit},
                          {"Up", m_server->tlsBase() + "/up", SiteCheckField::Submit}},
            quick());
        QCOMPARE(results.value("Down").outcome.text(), QString("Error 301"));
        QVERIFY(results.value("Down").outcome.detail.contains("https to http"));
        QCOMPARE(results.value("Up").outcome.text(), QString("Moved to %1/secure").arg(m_server->tlsBase()));
        QVERIFY2(!m_server->requestedPaths().contains("/plain"), "an https page's redirect to http was followed");
    }

    // One request at a time per host, a pause between two requests to the
    // same host, and no more at once than allowed. The server sees each
    // request inside the client's own span, so its spans can only
    // understate overlaps and overstate pauses.
    void politeness_data()
    {
        QTest::addColumn<int>("maxRequests");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("eight at once, pause 300 ms") << 8 << 300;
        QTest::newRow("two at once, pause 100 ms") << 2 << 100;
    }

    void politeness()
    {
        QFETCH(int, maxRequests);
        QFETCH(int, pauseMs);
        m_server->configure(routes({}, QJsonObject {{"wait", 0.1}}));
        QVector<SiteCheckTarget> targets;
        for (int host = 0; host < 6; ++host) {
            for (int page = 0; page < 3; ++page)
                targets.append({QString("%1-%2").arg(host).arg(page), m_server->base(host) + QString("/p%1").arg(page),
                    SiteCheckField::Home});
        }
        const auto results = run(targets, quick(maxRequests, pauseMs, 15000));
        QCOMPARE(results.size(), 18);
        for (const SiteCheckResult& result : results)
            QCOMPARE(result.outcome.kind, Kind::Ok);

        const QList<QJsonObject> log = m_server->requests();
        QCOMPARE(log.size(), 18);
        QList<QPair<double, double>> spans; // start and end of each request
        std::map<int, QList<QPair<double, double>>> spansByHost;
        for (const QJsonObject& request : log) {
            spans.append({request["start"].toDouble(), request["end"].toDouble()});
            spansByHost[request["port"].toInt()].append(spans.last());
        }
        QCOMPARE(int(spansByHost.size()), 6);
        for (auto& [port, hostSpans] : spansByHost) {
            std::sort(hostSpans.begin(), hostSpans.end());
            for (int i = 1; i < hostSpans.size(); ++i) {
                const double gap = hostSpans.at(i).first - hostSpans.at(i - 1).second;
                QVERIFY2(
                    gap >= pauseMs / 1000.0 - 0.005, qPrintable(QString("host %1: %2 s apart").arg(port).arg(gap)));
            }
        }
        int most = 0;
        for (const auto& a : spans)
            most = std::max(most, int(std::count_if(spans.cbegin(), spans.cend(), [&a](const auto& b) {
                return b.first <= a.first && a.first < b.second;
            })));
        QVERIFY2(most <= maxRequests, qPrintable(QString::number(most)));
    }

    // Stop drops what is under way and what waits; no outcome comes after it.
    void stop()
    {
        m_server->configure(routes({}, QJsonObject {{"hang", true}}));
        QVector<SiteCheckTarget> targets;
        for (int host = 0; host < 4; ++host)
            targets.append({QString("Site %1").arg(host), m_server->base(host) + "/", SiteCheckField::Home});
        SiteAddressCheck check;
        check.setLimits(quick(2, 1000, 15000));
        QSignalSpy checked(&check, &SiteAddressCheck::siteChecked);
        QSignalSpy finished(&check, &SiteAddressCheck::finished);
        check.start(targets);
        // Both allowed requests reach the server, which never answers them.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->arrived().size(), 2, 20000);
        check.stop();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!check.isRunning());
        QCOMPARE(check.done(), 0);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(checked.size(), 0);
        QCOMPARE(finished.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSiteAddressCheck)
#include "TestSiteAddressCheck.moc"
