#include "SiteAddressCheck.h"
#include "SiteServer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

using Kind = SiteCheckOutcome::Kind;

QJsonObject routes(const QJsonObject& byPath)
{
    return QJsonObject {{QStringLiteral("routes"), byPath}};
}

QJsonObject route(int status, const QString& location = QString())
{
    QJsonObject r {{QStringLiteral("status"), status}};
    if (!location.isEmpty())
        r.insert(QStringLiteral("location"), location);
    return r;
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

    SiteAddressCheck::Limits quick() const
    {
        SiteAddressCheck::Limits limits;
        limits.requestTimeoutMs = 1500;
        limits.hostPauseMs = 0;
        return limits;
    }

    std::unique_ptr<SiteServer> m_server;
    QTemporaryDir m_certificates;
    QList<QSslCertificate> m_trusted;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(makeSelfSignedCertificate(m_certificates.path()));
        m_server = std::make_unique<SiteServer>(
            6, m_certificates.filePath(QStringLiteral("cert.pem")), m_certificates.filePath(QStringLiteral("key.pem")));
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
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");      // the outcome's text, %1 standing for the server's address
        QTest::addColumn<QString>("detail");    // a part of the detail
        QTest::addColumn<QStringList>("asked"); // method and path of every request, in order (empty: not compared)

        const QJsonObject none;
        QTest::newRow("ok") << none << "/page" << int(Kind::Ok) << "OK"
                            << "" << QStringList {"HEAD /page"};
        QTest::newRow("HEAD refused, GET answers")
            << routes({{"/p", QJsonObject {{"head_status", 405}, {"status", 200}}}}) << "/p" << int(Kind::Ok) << "OK"
            << "" << QStringList {"HEAD /p", "GET /p"};
        QTest::newRow("gone 404") << routes({{"/p", route(404)}}) << "/p" << int(Kind::Gone) << "Gone (404/410)"
                                  << "" << QStringList {"HEAD /p"};
        QTest::newRow("gone 410") << routes({{"/p", route(410)}}) << "/p" << int(Kind::Gone) << "Gone (404/410)"
                                  << "" << QStringList {"HEAD /p"};
        QTest::newRow("server error, GET too")
            << routes({{"/p", route(500)}}) << "/p" << int(Kind::Error) << "Error 500"
            << "" << QStringList {"HEAD /p", "GET /p"};
        QTest::newRow("login wall") << routes({{"/p", route(401)}}) << "/p" << int(Kind::Error) << "Error 401"
                                    << "" << QStringList {"HEAD /p", "GET /p"};
        QTest::newRow("permanent move") << routes({{"/old", route(301, "/new")}}) << "/old" << int(Kind::Moved)
                                        << "Moved to %1/new"
                                        << "" << QStringList {"HEAD /old", "HEAD /new"};
        // The new address is where the permanent redirects end, not a temporary one after them.
        QTest::newRow("permanent, permanent, temporary")
            << routes({{"/a", route(301, "/b")}, {"/b", route(308, "/c")}, {"/c", route(302, "/login")}}) << "/a"
            << int(Kind::Moved) << "Moved to %1/c"
            << "" << QStringList {"HEAD /a", "HEAD /b", "HEAD /c", "HEAD /login"};
        QTest::newRow("temporary first is no move")
            << routes({{"/a", route(302, "/b")}, {"/b", route(301, "/c")}}) << "/a" << int(Kind::Ok) << "OK"
            << "" << QStringList {"HEAD /a", "HEAD /b", "HEAD /c"};
        QTest::newRow("moved to a page that is gone")
            << routes({{"/a", route(301, "/b")}, {"/b", route(404)}}) << "/a" << int(Kind::Gone) << "Gone (404/410)"
            << "" << QStringList {"HEAD /a", "HEAD /b"};
        QTest::newRow("five redirects are followed")
            << routes({{"/1", route(301, "/2")}, {"/2", route(301, "/3")}, {"/3", route(301, "/4")},
                   {"/4", route(301, "/5")}, {"/5", route(301, "/6")}})
            << "/1" << int(Kind::Moved) << "Moved to %1/6"
            << "" << QStringList {"HEAD /1", "HEAD /2", "HEAD /3", "HEAD /4", "HEAD /5", "HEAD /6"};
        QTest::newRow("redirect loop") << routes({{"/loop", route(302, "/loop")}}) << "/loop" << int(Kind::Error)
                                       << "Error 302"
                                       << "More than 5 redirects" << QStringList(6, "HEAD /loop");
        QTest::newRow("redirect to no web address")
            << routes({{"/p", route(301, "ftp://127.0.0.1/x")}}) << "/p" << int(Kind::Error) << "Error 301"
            << "no web address" << QStringList {"HEAD /p"};
        QTest::newRow("endless body is not waited for")
            << routes({{"/p", QJsonObject {{"head_status", 501}, {"endless", true}}}}) << "/p" << int(Kind::Ok) << "OK"
            << "" << QStringList {"HEAD /p", "GET /p"};
        QTest::newRow("never answers") << routes({{"/p", QJsonObject {{"hang", true}}}}) << "/p" << int(Kind::NoAnswer)
                                       << "No answer"
                                       << "within 1.5 seconds" << QStringList {"HEAD /p"};
        QTest::newRow("closes without answer")
            << routes({{"/p", QJsonObject {{"close", true}}}}) << "/p" << int(Kind::NoAnswer) << "No answer"
            << "" << QStringList {}; // (the network library tries such a request twice)
    }

    void outcomes()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QStringList, asked);
        m_server->configure(config);
        const QString address = m_server->base() + path;
        const auto results = run({{QStringLiteral("Site"), address, SiteCheckField::Submit}}, quick());
        QVERIFY(results.contains(QStringLiteral("Site")));
        const SiteCheckResult result = results.value(QStringLiteral("Site"));
        QCOMPARE(int(result.outcome.kind), kind);
        QCOMPARE(result.outcome.text(), text.contains(QLatin1String("%1")) ? text.arg(m_server->base()) : text);
        QVERIFY2(result.outcome.detail.contains(detail), qPrintable(result.outcome.detail));
        QCOMPARE(result.address, address);
        QVERIFY(result.checkedAt.isValid());
        if (!asked.isEmpty())
            QCOMPARE(m_server->arrived(), asked);
    }

    // A server's Location cannot carry control characters into a result.
    void escapeSequenceInLocation()
    {
        m_server->configure(routes({{"/p", route(301, QStringLiteral("/x\x1b[2Jy"))}}));
        const auto results = run({{QStringLiteral("Site"), m_server->base() + "/p", SiteCheckField::Home}}, quick());
        const QString text = results.value(QStringLiteral("Site")).outcome.text();
        QVERIFY2(text.startsWith("Moved to " + m_server->base() + "/x%1B"), qPrintable(text));
        QVERIFY(std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }));
    }

    void refusedConnectionIsNoAnswer()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const auto results
            = run({{QStringLiteral("Closed"), QStringLiteral("http://127.0.0.1:%1/").arg(port), SiteCheckField::Home}},
                quick());
        QCOMPARE(results.value(QStringLiteral("Closed")).outcome.kind, Kind::NoAnswer);
        QCOMPARE(results.value(QStringLiteral("Closed")).outcome.detail, QStringLiteral("Connection refused"));
    }

    void fileAddresses()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("form page.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString there = QUrl::fromLocalFile(file.fileName()).toString() + QStringLiteral("?site=A%20B");
        const QString missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.html"))).toString();
        const auto results = run({{QStringLiteral("There"), there, SiteCheckField::Submit},
            {QStringLiteral("Missing"), missing, SiteCheckField::Submit}});
        QCOMPARE(results.value(QStringLiteral("There")).outcome.kind, Kind::Ok);
        QCOMPARE(results.value(QStringLiteral("Missing")).outcome.kind, Kind::Gone);
        QVERIFY(m_server->requests().isEmpty());
    }

    // Nothing of the author goes out: no cookie a site set, no login written
    // into an address, and the user agent is a browser's.
    void noCookiesNoCredentials()
    {
        m_server->configure(
            routes({{"/set", QJsonObject {{"status", 200}, {"cookie", "session=secret"}}}, {"/auth", route(401)}}));
        QVector<SiteCheckTarget> targets;
        for (int i = 0; i < 3; ++i)
            targets.append(
                {QStringLiteral("Set %1").arg(i), m_server->base() + QStringLiteral("/set"), SiteCheckField::Home});
        targets.append({QStringLiteral("Login"),
            QStringLiteral("http://author:pass@127.0.0.1:%1/auth").arg(m_server->port(0)), SiteCheckField::Home});
        const auto results = run(targets, quick());
        QCOMPARE(results.size(), 4);
        QCOMPARE(results.value(QStringLiteral("Login")).outcome.text(), QStringLiteral("Error 401"));
        // The result names the address as the site list has it.
        QVERIFY(results.value(QStringLiteral("Login")).address.contains(QLatin1String("author:pass@")));
        // The server logs a request after its answer has gone out: the last may come a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 5, 10000);
        const QList<SiteServer::Request> log = m_server->requests();
        QCOMPARE(log.size(), 5); // three HEADs of /set, HEAD and GET of /auth
        for (const SiteServer::Request& request : log) {
            QVERIFY2(request.cookie.isEmpty(), qPrintable(request.cookie));
            QVERIFY2(request.authorization.isEmpty(), qPrintable(request.authorization));
            QVERIFY(request.userAgent.startsWith(QLatin1String("Mozilla/5.0 (")));
        }
    }

    void certificates()
    {
        m_server->configure(routes(
            {{"/down", route(301, m_server->base() + QStringLiteral("/plain"))}, {"/up", route(301, "/secure")}}));
        // A certificate nobody vouches for.
        auto results = run(
            {{QStringLiteral("Self-signed"), m_server->tlsBase() + QStringLiteral("/up"), SiteCheckField::Submit}});
        QCOMPARE(results.value(QStringLiteral("Self-signed")).outcome.kind, Kind::CertificateProblem);
        QCOMPARE(results.value(QStringLiteral("Self-signed")).outcome.text(), QStringLiteral("Certificate problem"));

        // Trusted, the same server is followed within https, never down to http.
        m_trusted = QSslCertificate::fromPath(m_certificates.filePath(QStringLiteral("cert.pem")));
        QCOMPARE(m_trusted.size(), 1);
        m_server->reset();
        m_server->configure(routes(
            {{"/down", route(301, m_server->base() + QStringLiteral("/plain"))}, {"/up", route(301, "/secure")}}));
        results = run({{QStringLiteral("Down"), m_server->tlsBase() + QStringLiteral("/down"), SiteCheckField::Submit},
                          {QStringLiteral("Up"), m_server->tlsBase() + QStringLiteral("/up"), SiteCheckField::Submit}},
            quick());
        const SiteCheckResult down = results.value(QStringLiteral("Down"));
        QCOMPARE(down.outcome.text(), QStringLiteral("Error 301"));
        QVERIFY(down.outcome.detail.contains(QLatin1String("https to http")));
        QCOMPARE(results.value(QStringLiteral("Up")).outcome.text(),
            QStringLiteral("Moved to %1/secure").arg(m_server->tlsBase()));
        const QList<SiteServer::Request> log = m_server->requests();
        for (const SiteServer::Request& request : log)
            QVERIFY2(request.path != QLatin1String("/plain"), "an https page's redirect to http was followed");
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
        m_server->configure(QJsonObject {{"default", QJsonObject {{"delay", 0.1}}}});
        QVector<SiteCheckTarget> targets;
        for (int host = 0; host < 6; ++host) {
            for (int page = 0; page < 3; ++page)
                targets.append({QStringLiteral("%1-%2").arg(host).arg(page),
                    m_server->base(host) + QStringLiteral("/p%1").arg(page), SiteCheckField::Home});
        }
        SiteAddressCheck::Limits limits = quick();
        limits.maxRequests = maxRequests;
        limits.hostPauseMs = pauseMs;
        limits.requestTimeoutMs = 15000;
        const auto results = run(targets, limits);
        QCOMPARE(results.size(), 18);
        for (const SiteCheckResult& result : results)
            QCOMPARE(result.outcome.kind, Kind::Ok);

        // The server logs a request after its answer has gone out: the last may come a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 18, 10000);
        const QList<SiteServer::Request> log = m_server->requests();
        QCOMPARE(log.size(), 18);
        std::map<int, QList<SiteServer::Request>> byHost;
        for (const SiteServer::Request& request : log)
            byHost[request.port].append(request);
        QCOMPARE(int(byHost.size()), 6);
        for (auto& [port, requests] : byHost) {
            std::sort(requests.begin(), requests.end(),
                [](const SiteServer::Request& a, const SiteServer::Request& b) { return a.start < b.start; });
            for (int i = 1; i < requests.size(); ++i) {
                const double gap = requests.at(i).start - requests.at(i - 1).end;
                QVERIFY2(gap >= pauseMs / 1000.0 - 0.005,
                    qPrintable(QStringLiteral("host %1: %2 s between requests").arg(port).arg(gap)));
            }
        }
        int most = 0;
        for (const SiteServer::Request& a : log) {
            int overlapping = 0;
            for (const SiteServer::Request& b : log)
                overlapping += (b.start <= a.start && a.start < b.end) ? 1 : 0;
            most = std::max(most, overlapping);
        }
        QVERIFY2(most <= maxRequests, qPrintable(QString::number(most)));
    }

    // Stop drops what is under way and what waits; no outcome comes after it.
    void stop()
    {
        m_server->configure(QJsonObject {{"default", QJsonObject {{"hang", true}}}});
        QVector<SiteCheckTarget> targets;
        for (int host = 0; host < 4; ++host)
            targets.append({QStringLiteral("Site %1").arg(host), m_server->base(host) + QStringLiteral("/"),
                SiteCheckField::Home});
        SiteAddressCheck check;
        SiteAddressCheck::Limits limits;
        limits.maxRequests = 2;
        check.setLimits(limits);
        QSignalSpy checked(&check, &SiteAddressCheck::siteChecked);
        QSignalSpy finished(&check, &SiteAddressCheck::finished);
        check.start(targets);
        // Both allowed requests reach the server, which never answers them.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->arrivedCount(), 2, 20000);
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
