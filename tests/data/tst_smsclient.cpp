/*
 * Runs SmsClient against a small web server inside the test process and checks both the request
 * that arrives and what the client makes of the reply. A test asks httpsService() for a server,
 * which also points the client at it, then stores canned replies under their paths and calls an
 * operation. Client and server share one thread, so the server can answer only because the client
 * lets events run while it waits. Both ends use the certificate made in initTestCase(); without it
 * httpsService() returns null and the test skips. Helpers such as the counting of message parts
 * are tested without a server.
 */
#include "data/LoginValues.h"
#include "data/SmsClient.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {
// A request as the service received it.
struct Received
{
    QByteArray method;
    QByteArray path;  // without the query
    QByteArray query; // as sent, still encoded
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// One reply of the service. The tests write it as an aggregate, such as {200, xml, {}, false}, so
// the order of the fields matters.
struct Canned
{
    int status = 200;
    QByteArray body;
    QByteArray location; // a redirect's target
    bool silent = false; // never answers
};

// A small web service on loopback that answers each path with a canned reply and records what
// arrived. Plain http, or https with a certificate made for the test.
class CannedService : public QObject
{
public:
    // Takes a plain QTcpServer or a QSslServer and becomes its parent, so the server is freed with
    // the service.
    explicit CannedService(QTcpServer* server)
        : m_server(server)
    {
        m_server->setParent(this);
        // This signal comes once a connection is in the queue. QSslServer queues a socket only
        // after its TLS handshake, so the code below is the same for http and https.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Empties the queue, as several connections may be waiting; nextPendingConnection()
            // gives null when none is left.
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                // deleteLater() frees the socket from the event loop, after the handlers of its
                // own signal have returned.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Port 0 lets the system choose a free port, so services in use at the same time do not
    // collide; port() tells which one it was.
    bool listen() { return m_server->listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server->serverPort(); }

    // Looked up by path, without the query, when a request is complete, so a test may change a
    // reply between two calls.
    QHash<QByteArray, Canned> replies;
    QList<Received> received;
    // Counts connections rather than requests, so a test can prove that the client did not even
    // make contact.
    int connections = 0;

private:
    // Collects bytes for each socket until a whole request is there, since TCP may deliver it in
    // pieces. Each call parses the buffer from its start: it waits first for the blank line that
    // ends the headers, then for as many body bytes as Content-Length names.
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on the lines, which the trimmed()
        // calls below take off.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Received request;
        // value() gives an empty array for a missing part, so a malformed first line leads to an
        // empty method or path and not to an access out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        // A target of /a?x=1 gives the path /a and the query x=1; without a question mark the
        // query is empty.
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Splits at the first colon, since a value such as a host with its port holds another.
            // Names go to lower case because HTTP header names ignore case.
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // A GET without this header yields an empty value, which toInt() turns into 0, so the
        // request is complete at the blank line.
        const int length = request.headers.value("content-length").toInt();
        // The 4 stands for the two line ends that close the headers. With headerEnd at 100 and a
        // length of 20, the request is complete at 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        // The body is copied out before the entry is removed, because buffer refers into m_buffers
        // and is no longer valid after that.
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        received.append(request);
        // A path without a canned reply gets 404, which aServerErrorNeverShowsThePassword() relies
        // on.
        const Canned canned = replies.value(request.path, Canned{404, "not here", {}, false});
        // The request is already recorded. The connection stays open without an answer, so the
        // client has to end the wait by itself.
        if (canned.silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(canned.status) + " X\r\n";
        if (!canned.location.isEmpty())
            answer += "Location: " + canned.location + "\r\n";
        answer += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(canned.body.size())
            + "\r\nConnection: close\r\n\r\n" + canned.body;
        socket->write(answer);
        // disconnectFromHost() sends what write() has queued before it closes, whereas abort()
        // would drop the answer.
        socket->disconnectFromHost();
    }

    QTcpServer* m_server;
    // Keyed by socket, since the pieces of several open connections may arrive in turn.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// The values of an encoded query or form body, decoded as a server would ("+" is a blank in a form).
QHash<QString, QStringList> decoded(QByteArray encoded, bool form)
{
    // Must come before the percent decoding: an encoded plus, %2B, becomes a plus only afterwards
    // and so is not taken for a blank. In a query a plus is left as it is.
    if (form)
        encoded.replace('+', ' ');
    // Lists as values keep a name that occurs more than once, with its values in the order sent.
    QHash<QString, QStringList> values;
    for (const QByteArray& pair : encoded.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        values[QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq)))].append(
            QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return values;
}
} // namespace

class TestSmsClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    // Empty when the certificate and key are ready. Otherwise it holds the reason, which the tests
    // print when they skip.
    QString m_tlsMissing;

    // An https service the client trusts, or nullptr (the test skips) without TLS here.
    std::unique_ptr<CannedService> httpsService(SmsClient& client)
    {
        if (!m_tlsMissing.isEmpty())
            return nullptr;
        // The CannedService made below becomes the parent of this server and frees it.
        auto* server = new QSslServer;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(m_certificate);
        tls.setPrivateKey(m_key);
        server->setSslConfiguration(tls);
        auto service = std::make_unique<CannedService>(server);
        if (!service->listen())
            return nullptr;
        // Replaces the system's authorities with this one certificate. It is signed with its own
        // key, so a client with the default configuration would reject it.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.setCaCertificates({m_certificate});
        client.setTlsConfiguration(trusting);
        // The port is known only after listen(). The address is written as a number because that
        // is the form the certificate names.
        client.setBaseAddress(QStringLiteral("https://127.0.0.1:%1").arg(service->port()));
        // The blank, the ampersand and the plus make a missing encoding visible: sent raw, the
        // ampersand would cut the password in two and start another parameter.
        client.setCredentials(QStringLiteral("clinic user"), QStringLiteral("p&ss+word"));
        return service;
    }

private slots:
    // Runs once before the other tests. When something is missing it records the reason and
    // returns instead of failing, so the tests that need no TLS still run.
    void initTestCase()
    {
        // A certificate for 127.0.0.1, made now, trusted by the clients of this test only.
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl()) {
            m_tlsMissing = QStringLiteral("no TLS here: only the refusal of plain http is tested");
            return;
        }
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess make;
        make.setStandardOutputFile(QProcess::nullDevice());
        make.setStandardErrorFile(QProcess::nullDevice());
        // The key is written without a passphrase, so QSslKey can read it as it is. The
        // alternative name is needed because the client compares the address it connects to with
        // the certificate.
        make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                             "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // Joins the ways to go wrong into one code: a program that did not start or took over 60
        // seconds and one that crashed give -1, and a failed run gives its own exit code.
        const int code = make.waitForFinished(60000) && make.exitStatus() == QProcess::NormalExit ? make.exitCode() : -1;
        QFile certFile(cert);
        QFile keyFile(key);
        if (code != 0 || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            m_tlsMissing = QStringLiteral("openssl made no certificate");
            return;
        }
        m_certificate = QSslCertificate(&certFile, QSsl::Pem);
        m_key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        // QSslCertificate and QSslKey report unreadable data by being null, not by an error, so
        // this check is the only sign of it.
        if (m_certificate.isNull() || m_key.isNull())
            m_tlsMissing = QStringLiteral("the certificate made could not be read");
    }

    void init()
    {
        // The login values are global and aPasswordNeverGoesOverPlainHttp() fills them, so they
        // are reset before each test.
        resetLoginValues();
    }

    void theTableDescribesTwentyTwoOperations()
    {
        QCOMPARE(SmsClient::operations().size(), 22);
        // The base address is set without a slash at its end, so each path has to bring its own.
        for (const SmsOperation& op : SmsClient::operations())
            QVERIFY2(op.path.startsWith(QLatin1Char('/')), qPrintable(op.name));
        // Two operations may share one path, so a path does not identify an operation; the name
        // does.
        QCOMPARE(SmsClient::operation(QStringLiteral("activateUserEmail"))->path,
                 SmsClient::operation(QStringLiteral("addnumbertoweb"))->path);
    }

    // Here the address and credentials come from the global login values, as the test calls
    // neither setBaseAddress() nor setCredentials(). An operation that carries credentials must be
    // refused, while getCountries() goes through over the same plain http.
    void aPasswordNeverGoesOverPlainHttp()
    {
        ScriptedPrompter prompter;
        auto service = std::make_unique<CannedService>(new QTcpServer);
        QVERIFY(service->listen());
        service->replies.insert("/sspaifcaisamls/getCountries.php",
                                {200, "<r><country><a>Syria</a><b>963</b><c>SY</c></country></r>", {}, false});
        SmsClient client;
        G().GSiteURL = QStringLiteral("http://127.0.0.1:%1").arg(service->port());
        G().GUserName = QStringLiteral("u");
        G().GPassWord = QStringLiteral("secret");
        QVERIFY_THROWS_EXCEPTION(SmsClientError, client.GetBalance());
        QVERIFY_THROWS_EXCEPTION(SmsClientError,
                                 client.Send("u", "secret", "0628", "ب", "clinic", "0999", std::nullopt));
        QVERIFY_THROWS_EXCEPTION(SmsClientError, client.addnewuser("u", "secret", "n", "c", "c", "m", "e"));
        QVERIFY(!client.GetMainGroupWeb()); // a list operation shows the refusal
        client.AddMainGroupToWeb(QStringLiteral("x")); // even one that swallows its errors shows it
        // Five calls were refused: the first three threw to their caller, and the last two showed
        // one message each.
        QCOMPARE(prompter.shown().size(), 2);
        QVERIFY(prompter.lastText().contains(QStringLiteral("https")));
        // The refusal has to come before a socket is opened. Counting requests alone would miss a
        // client that connects first and then gives up.
        QCOMPARE(service->connections, 0);
        // Operations without credentials may use plain http.
        QVERIFY(client.getCountries());
        QCOMPARE(client.FDMemTableCountries->recordCount(), 1);
        QCOMPARE(service->received.size(), 1);
        QVERIFY(!service->received.first().query.contains("password"));
    }

    // The same text goes out once in a GET query and once in a POST form. The two write a blank
    // differently, as %20 and as a plus, but both must decode to the original with its plus,
    // ampersand, equals sign and Arabic letters.
    void parametersArriveEncoded()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        // The blanks and the line end around the word show that the reply is trimmed before it is
        // returned and shown.
        service->replies.insert("/sspaifcaisamls/addNumbers.php", {200, "  done\r\n", {}, false});
        service->replies.insert("/sspaifcaisamls/addmaingrups.php",
                                {200, "<r><ErrorMsg>ok</ErrorMsg><lastid>77</lastid></r>", {}, false});
        const QString awkward = QStringLiteral("1+2 & 3=4 سامر");
        QCOMPARE(client.addnumbertoweb(awkward, QStringLiteral("+963 999"), QStringLiteral("ليلى خوري")),
                 QStringLiteral("done"));
        QCOMPARE(prompter.lastText(), QStringLiteral("done"));
        const Received get = service->received.at(0);
        QCOMPARE(get.method, QByteArray("GET"));
        // A server may read a raw plus as a blank, so the plus signs in the values have to arrive
        // as %2B.
        QVERIFY(!get.query.contains(' ') && !get.query.contains("+"));
        // Also fixes the order: the return format, the user name and the password come before the
        // operation's own parameters.
        QVERIFY(get.query.startsWith("return=string&username=clinic%20user&password=p%26ss%2Bword&gId="));
        const auto values = decoded(get.query, false);
        QCOMPARE(values.value("gId"), QStringList{awkward});
        QCOMPARE(values.value("numbers"), QStringList{"+963 999"});
        QCOMPARE(values.value("name"), QStringList{QStringLiteral("ليلى خوري")});
        QCOMPARE(get.headers.value("accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));

        const SmsClient::Added added = client.AddMainGroupToWeb(awkward);
        QCOMPARE(added.errorMsg, QStringLiteral("ok"));
        QCOMPARE(added.lastId, QStringLiteral("77"));
        const Received post = service->received.at(1);
        QCOMPARE(post.method, QByteArray("POST"));
        QVERIFY(post.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(post.headers.value("content-type").contains("charset=utf-8"));
        QVERIFY(post.body.startsWith("return=xml&username=clinic+user&password=p%26ss%2Bword&name="));
        QCOMPARE(decoded(post.body, true).value("name"), QStringList{awkward});
    }

    // Each row names an operation and its arguments, the reply to serve, the table that should be
    // filled and how many rows it gets. firstRow lists just the fields to compare, so a field left
    // out is not checked.
    void listOperationsFillTheirTables_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariantMap>("firstRow");
        const auto map = [](std::initializer_list<std::pair<const char*, QVariant>> pairs) {
            QVariantMap m;
            for (const auto& [k, v] : pairs)
                m.insert(QString::fromLatin1(k), v);
            return m;
        };
        // The child elements have arbitrary names, so their position counts: the first fills
        // Country and Sign, the second Code and the third Name.
        QTest::newRow("countries") << "getCountries" << QStringList{} << QByteArray("/sspaifcaisamls/getCountries.php")
                                   << QByteArray("<all><country><s>+963</s><c>SY</c><n>سوريا</n></country>"
                                                 "<country><s>+961</s><c>LB</c><n>لبنان</n></country></all>")
                                   << "FDMemTableCountries" << 2
                                   << map({{"Country", "+963"}, {"Sign", "+963"}, {"Code", "SY"}, {"Name", "سوريا"}});
        // Code is taken from the argument, SY, as the reply does not contain it.
        QTest::newRow("cities") << "getCities" << QStringList{"SY"} << QByteArray("/sspaifcaisamls/getCities.php")
                                << QByteArray("<all><city><i>11</i><n>دمشق</n></city></all>") << "FDMemTableCities" << 1
                                << map({{"Code", "SY"}, {"ID", "11"}, {"Name", "دمشق"}});
        // The attribute groupid fills both ID and ID1, and the element's text becomes GroupName.
        // Checked has no source in the reply and starts as false.
        QTest::newRow("main groups") << "GetMainGroupWeb" << QStringList{} << QByteArray("/sspaifcaisamls/getmaingroups.php")
                                     << QByteArray("<g><MaingGroups count=\"3\" CountNumbers=\"9\" groupid=\"5\">مرضى"
                                                   "</MaingGroups></g>")
                                     << "FDMemTableMainGroup" << 1
                                     << map({{"ID", 5}, {"ID1", 5}, {"GroupName", "مرضى"}, {"Checked", false}});
        // The count of the first element is not a number. Sub-groups skip such an element and go
        // on, so only the one with groupid 8 remains; main groups stop there, as
        // aMalformedReplyKeepsTheRowsReadSoFar() shows.
        QTest::newRow("sub-groups, a bad one skipped")
            << "GetSubGroupWeb" << QStringList{"5"} << QByteArray("/sspaifcaisamls/getsubgroups.php")
            << QByteArray("<g><Subgroups count=\"x\" maingroupid=\"5\" groupid=\"7\">bad</Subgroups>"
                          "<Subgroups count=\"1\" maingroupid=\"5\" groupid=\"8\">أطفال</Subgroups></g>")
            << "FDMemTableSubGruop" << 1
            << map({{"ID", 8}, {"GroupID", 5}, {"GroupSubName", "أطفال"}, {"ID1", 8}, {"Checked", false}});
        // Grade and Class repeat the second and third argument; the other fields come from the
        // attributes and the text of the element.
        QTest::newRow("numbers") << "getGroupNumbersWeb" << QStringList{"8", "grade", "class"}
                                 << QByteArray("/sspaifcaisamls/getGroupNumbers.php")
                                 << QByteArray("<n><Numbers count=\"1\" contact_id=\"40\" subgroupID=\"8\" "
                                               "mobilenumber=\"0999\">رنا</Numbers></n>")
                                 << "FDMemTableNumbers" << 1
                                 << map({{"ID", 40}, {"ID1", 40}, {"GroupSubID", 8}, {"ContactMobile", "0999"},
                                         {"ContactName", "رنا"}, {"Grade", "grade"}, {"Class", "class"}});
        // The reply's values stay text in this table, SenderID and ISDefult included; only Checked
        // is a boolean.
        QTest::newRow("senders") << "GetSenders" << QStringList{} << QByteArray("/sspaifcaisamls/GetAllSenders.php")
                                 << QByteArray("<s><SenderArchive SenderID=\"3\" ActiveState=\"1\" State=\"ok\" "
                                               "ISDefult=\"1\">Clinic</SenderArchive></s>")
                                 << "FDMemTableSenders" << 1
                                 << map({{"SenderID", "3"}, {"SenderName", "Clinic"}, {"State", "ok"},
                                         {"ActiveState", "1"}, {"ISDefult", "1"}, {"Checked", false}});
    }

    void listOperationsFillTheirTables()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, xml);
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(QVariantMap, firstRow);
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        // The padding shows that blanks and line ends around the XML do not upset the reading.
        service->replies.insert(path, {200, "\n  " + xml + "  \n", {}, false});
        MemTable* memory = nullptr;
        // Finds the client's table by its name. An unknown name leaves memory null, and the check
        // after the loop then ends the test.
        for (MemTable* t : {client.FDMemTableCountries, client.FDMemTableCities, client.FDMemTableMainGroup,
                            client.FDMemTableSubGruop, client.FDMemTableNumbers, client.FDMemTableSenders}) {
            if (t->name() == table)
                memory = t;
        }
        QVERIFY(memory);
        memory->appendRow({}); // a row of an earlier call goes
        if (operation == QLatin1String("GetSubGroupWeb")) {
            // The sub-groups are shown for the main group's current row.
            client.FDMemTableMainGroup->appendRow({{"ID", 5}});
        }
        // call() picks the operation by name and takes its arguments as a list, so one test body
        // serves all rows.
        client.call(operation, values);
        QCOMPARE(memory->recordCount(), rows);
        // value() reads the current row, so the cursor has to be on the first one.
        memory->first();
        for (auto it = firstRow.constBegin(); it != firstRow.constEnd(); ++it)
            QCOMPARE(memory->value(it.key()), it.value());
        QCOMPARE(service->received.size(), 1);
        const auto query = decoded(service->received.first().query, false);
        QCOMPARE(query.value("return"), QStringList{"xml"});
    }

    void aMalformedReplyKeepsTheRowsReadSoFar()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        // The reply breaks off inside its second element. The first is complete and stays in the
        // table, while the operation returns false and shows one error.
        service->replies.insert("/sspaifcaisamls/getmaingroups.php",
                                {200, "<g><MaingGroups count=\"1\" groupid=\"1\">one</MaingGroups><MaingGroups", {}, false});
        QVERIFY(!client.GetMainGroupWeb());
        QCOMPARE(client.FDMemTableMainGroup->recordCount(), 1);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        // A count that is no number ends the main groups with the conversion error.
        service->replies.insert("/sspaifcaisamls/getmaingroups.php",
                                {200, "<g><MaingGroups count=\"1\" groupid=\"1\">one</MaingGroups>"
                                      "<MaingGroups count=\"many\" groupid=\"2\">two</MaingGroups>"
                                      "<MaingGroups count=\"1\" groupid=\"3\">three</MaingGroups></g>", {}, false});
        QVERIFY(!client.GetMainGroupWeb());
        // Still 1: the row of the call before is gone, the first element goes in, the second fails
        // on its count and the third is never reached.
        QCOMPARE(client.FDMemTableMainGroup->recordCount(), 1);
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("'many' is not a valid integer value")));
    }

    // The same number can have a different message for each operation: 113 is a failed
    // registration for one and an inactive account for the other. Texts are compared exactly, so
    // blanks at either end belong to them. A number without a message comes back as its own
    // digits.
    void replyCodesGiveTheirMessages_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("new user 101") << "addnewuser" << QByteArray("101") << " يوجد خطأ فى البيانات ";
        QTest::newRow("new user 102") << "addnewuser" << QByteArray("102") << "اسم المستخدم مستخدم من قبل ";
        QTest::newRow("new user 103") << "addnewuser" << QByteArray("103") << "البريد الالكتروني مسجل من قبل ";
        QTest::newRow("new user 104") << "addnewuser" << QByteArray("104") << "رقم الجوال مسجل من قبل ";
        QTest::newRow("new user 111") << "addnewuser" << QByteArray("111") << "الارسال مغلق ";
        QTest::newRow("new user 113") << "addnewuser" << QByteArray("113") << " حدث خطأ لم يتم اضافة المستخدم ";
        // The expected text is taken from newUserMessage() itself, so this row proves that the
        // operation passes that text on, not how it is worded.
        QTest::newRow("new user 114") << "addnewuser" << QByteArray("114") << SmsClient::newUserMessage(114);
        QTest::newRow("new user 115") << "addnewuser" << QByteArray("115")
                                      << " تم تسجيل اشتراكك بنجاح ويمكنك الدخول الى لوحة التحكم الخاصه بك ";
        // The blank and the line end show that the reply is trimmed before it is read as a number.
        QTest::newRow("new user 116") << "addnewuser" << QByteArray(" 116\n")
                                      << "تم تسجيل الاشتراك بنجاح ولكن يجب عليك تفعيل بياناتك ";
        QTest::newRow("new user, other code") << "addnewuser" << QByteArray("105") << "105";
        QTest::newRow("balance 101") << "addbalance" << QByteArray("101") << " البيانات ناقصة\" ";
        QTest::newRow("balance 102") << "addbalance" << QByteArray("102") << "اسم المستخدم غير صحيح ";
        QTest::newRow("balance 103") << "addbalance" << QByteArray("103") << "كلمة المرور غير صحيحة ";
        QTest::newRow("balance 104") << "addbalance" << QByteArray("104") << "رقم الجوال مسجل من قبل ";
        QTest::newRow("balance 111") << "addbalance" << QByteArray("111") << "الارسال مغلق ";
        QTest::newRow("balance 113") << "addbalance" << QByteArray("113") << " الحساب غير مفعل ";
        QTest::newRow("balance 114") << "addbalance" << QByteArray("114") << " الحساب موقوف";
        QTest::newRow("balance 115") << "addbalance" << QByteArray("115") << " غير مفعل جوال ";
        QTest::newRow("balance 116") << "addbalance" << QByteArray("116") << "غير مفعل بريد الكترونى ";
        QTest::newRow("balance 117") << "addbalance" << QByteArray("117") << "تم ارسال طلب الشحن بنجاح ";
        QTest::newRow("balance 118") << "addbalance" << QByteArray("118") << "من فضلك ادخل عدد النقاط ";
        QTest::newRow("balance 119") << "addbalance" << QByteArray("119")
                                     << "خطا فى ادخال البيانات من فضلك اتصل بالدعم الفنى ";
        QTest::newRow("balance, other code") << "addbalance" << QByteArray("112") << "112";
        // 2^32 + 117: no code of the table, however its low 32 bits read.
        QTest::newRow("balance, beyond the integer range") << "addbalance" << QByteArray("4294967413") << "4294967413";
        // This is 115 minus 2^32, so its low 32 bits would read as 115, a number that has a
        // message.
        QTest::newRow("new user, beyond the integer range") << "addnewuser" << QByteArray("-4294967181")
                                                            << "-4294967181";
    }

    void replyCodesGiveTheirMessages()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        service->replies.insert(operation == QLatin1String("addnewuser") ? "/sspaifcaisamls/newuser.php"
                                                                         : "/sspaifcaisamls/askforcharge.php",
                                {200, reply, {}, false});
        QCOMPARE(client.call(operation, QStringList(9, QStringLiteral("v"))), message);
        QCOMPARE(prompter.lastText(), message);
        // These two operations do not ask for a return format, unlike the text and XML ones.
        QVERIFY(!service->received.first().query.contains("return="));
    }

    // The new group's id is its own element: a message of several lines does not move it.
    void theNewGroupIdIsReadWhateverTheMessage_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("id");
        QTest::newRow("one line") << QByteArray("<r><ErrorMsg>ok</ErrorMsg><lastid>77</lastid></r>") << "ok" << "77";
        QTest::newRow("a line break in the message")
            << QByteArray("<r><ErrorMsg>تمت الإضافة\nبنجاح</ErrorMsg><lastid>78</lastid></r>")
            << QStringLiteral("تمت الإضافة\nبنجاح") << "78";
        // The reply has a carriage return and a line feed but the expected text just a line feed,
        // as XML parsing turns a line end into a single line feed. A missing lastid gives an empty
        // id and no error.
        QTest::newRow("no id") << QByteArray("<r><ErrorMsg>name used\r\nbefore</ErrorMsg></r>")
                               << QStringLiteral("name used\nbefore") << "";
    }

    void theNewGroupIdIsReadWhateverTheMessage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, id);
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        service->replies.insert("/sspaifcaisamls/addmaingrups.php", {200, reply, {}, false});
        // Both add operations read the same form of reply, so it is served under both paths.
        service->replies.insert("/sspaifcaisamls/addsubgroups.php", {200, reply, {}, false});
        const SmsClient::Added main = client.AddMainGroupToWeb(QStringLiteral("group"));
        QCOMPARE(main.errorMsg, message);
        QCOMPARE(main.lastId, id);
        const SmsClient::Added sub = client.addsubgrouptoweb(QStringLiteral("sub"), QStringLiteral("4"));
        QCOMPARE(sub.errorMsg, message);
        QCOMPARE(sub.lastId, id);
    }

    // The data module, and the client with it, is freed while a screen's operation waits.
    void freeingTheClientEndsAWait()
    {
        ScriptedPrompter prompter;
        // A bare pointer, because the timer below deletes the client in the middle of its own
        // call.
        auto* client = new SmsClient;
        auto service = httpsService(*client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        service->replies.insert("/sspaifcaisamls/getmaingroups.php", {200, {}, {}, true}); // never answers
        bool waiting = true;
        // Should the wait never end, the test ends here rather than hanging.
        QTimer::singleShot(20000, this, [&] {
            if (waiting)
                qFatal("the operation went on waiting after its client was freed");
        });
        // Started before the call, because nothing after it runs until the wait is over; the timer
        // fires from the events handled during that wait.
        QTimer::singleShot(200, this, [&] { delete client; });
        QElapsedTimer waited;
        waited.start();
        // From here on client points to freed memory and must not be used again.
        QVERIFY_THROWS_EXCEPTION(SmsClientGone, client->GetMainGroupWeb()); // shows its errors, but not this one
        waiting = false;
        // Ten seconds is well below the client's default timeout of 30 seconds, so the wait cannot
        // have ended through that timeout.
        QVERIFY(waited.elapsed() < 10000);
        QVERIFY(prompter.shown().isEmpty());
    }

    // Text in place of a number is a conversion error that quotes the reply. This operation throws
    // it to the caller and shows nothing; the test catches it by hand to compare the text.
    void aCodeThatIsTextFails()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        service->replies.insert("/sspaifcaisamls/newuser.php", {200, "<html>busy</html>", {}, false});
        try {
            client.addnewuser("u", "p", "n", "c", "c", "m", "e");
            QFAIL("no error");
        } catch (const SmsClientError& error) {
            QCOMPARE(error.text(), QStringLiteral("'<html>busy</html>' is not a valid integer value"));
        }
        QVERIFY(prompter.shown().isEmpty());
    }

    void aServiceThatDoesNotAnswerTimesOutWithoutFreezing()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        // Pins the default of 30 seconds before it is shortened for this test.
        QCOMPARE(client.timeout(), 30000);
        client.setTimeout(400);
        service->replies.insert("/api/getbalance.php", {200, {}, {}, true});
        // The clock runs in the same thread as the client, so ticks grows only if events are
        // handled during the wait. About 20 beats of 20 ms fit into 400 ms; asking for 5 leaves
        // room for a slow machine.
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [&] { ++ticks; });
        clock.start(20);
        QElapsedTimer waited;
        waited.start();
        QVERIFY_THROWS_EXCEPTION(SmsClientError, client.GetBalance());
        // The bound lies 50 ms under the timeout to allow for a timer that fires a little early.
        // It shows that the call waited and did not fail at once.
        QVERIFY(waited.elapsed() >= 350);
        QVERIFY(waited.elapsed() < 5000);
        QVERIFY(ticks >= 5); // the program's own timers ran while it waited
        // The next operation works again.
        service->replies.insert("/api/getbalance.php", {200, "12.5", {}, false});
        QCOMPARE(client.GetBalance(), QStringLiteral("12.5"));
    }

    // Qt's text for a failed request usually quotes the full address, and here the query of that
    // address holds the password.
    void aServerErrorNeverShowsThePassword()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        try {
            client.GetBalance(); // no reply for this path: 404
            QFAIL("no error");
        } catch (const SmsClientError& error) {
            QVERIFY2(error.text().contains(QStringLiteral("404")), qPrintable(error.text()));
            // Looks for a piece of the password in its raw and in its percent-encoded form, since
            // an address may be quoted either way.
            QVERIFY(!error.text().contains(QStringLiteral("ss+word")) && !error.text().contains(QStringLiteral("ss%2Bword")));
        }
        // This operation shows its error instead of throwing it, so the prompter's text has to be
        // checked as well.
        QVERIFY(!client.GetSenders());
        QVERIFY(!prompter.lastText().contains(QStringLiteral("password")));
    }

    // Tests both sides of the limit: one byte more than maxReplyBytes is an error, and exactly
    // maxReplyBytes comes back in full length.
    void aReplyAboveOneMegabyteIsAnError()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        service->replies.insert("/api/getbalance.php", {200, QByteArray(SmsClient::maxReplyBytes + 1, 'x'), {}, false});
        QVERIFY_THROWS_EXCEPTION(SmsClientError, client.GetBalance());
        service->replies.insert("/api/getbalance.php", {200, QByteArray(SmsClient::maxReplyBytes, '7'), {}, false});
        QCOMPARE(client.GetBalance().size(), SmsClient::maxReplyBytes);
    }

    void redirectsAreFollowedButNeverToPlainHttp()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        // The target is a bare path, which is resolved against the https address of the request.
        // The service therefore sees two requests for one balance.
        service->replies.insert("/api/getbalance.php", {302, {}, "/api/moved.php", false});
        service->replies.insert("/api/moved.php", {200, "99", {}, false});
        QCOMPARE(client.GetBalance(), QStringLiteral("99"));
        QCOMPARE(service->received.size(), 2);

        // A second server, without TLS, really listens at the target. Its count staying 0 thus
        // shows that the client refused to go there, not that nobody answered.
        auto plain = std::make_unique<CannedService>(new QTcpServer);
        QVERIFY(plain->listen());
        service->replies.insert("/api/getbalance.php",
                                {302, {}, QStringLiteral("http://127.0.0.1:%1/x").arg(plain->port()).toLatin1(), false});
        QVERIFY_THROWS_EXCEPTION(SmsClientError, client.GetBalance());
        QCOMPARE(plain->connections, 0);
    }

    // Passing a send time makes the client put the numbers parameter into the query twice. The
    // user name that arrives is the argument of Send() and not the one set in httpsService().
    void aScheduledSendCarriesTheNumbersTwice()
    {
        ScriptedPrompter prompter;
        SmsClient client;
        auto service = httpsService(client);
        if (!service)
            QSKIP(qPrintable(m_tlsMissing));
        service->replies.insert("/api/sendsms.php", {200, "1", {}, false});
        QCOMPARE(client.Send("u", "p", "0628", "ب", "clinic", "0999", QDateTime::currentDateTime()), QStringLiteral("1"));
        QCOMPARE(decoded(service->received.first().query, false).value("numbers"), (QStringList{"0999", "0999"}));
        QCOMPARE(decoded(service->received.first().query, false).value("username"), QStringList{"u"});
    }

    // The rows sit on the edges. One Arabic part holds 70 characters and longer texts go in parts
    // of 67, so 134 gives two, 135 three and 402 six. Latin text has 160 for one part and reaches
    // six at 804, which is 6 times 134. Longer texts, and empty or negative lengths, give 0.
    void messageParts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("parts");
        QTest::newRow("arabic 70") << 70 << true << 1;
        QTest::newRow("arabic 71") << 71 << true << 2;
        QTest::newRow("arabic 134") << 134 << true << 2;
        QTest::newRow("arabic 135") << 135 << true << 3;
        QTest::newRow("arabic 402") << 402 << true << 6;
        QTest::newRow("arabic 403") << 403 << true << 0;
        QTest::newRow("latin 160") << 160 << false << 1;
        QTest::newRow("latin 161") << 161 << false << 2;
        QTest::newRow("latin 804") << 804 << false << 6;
        QTest::newRow("latin 805") << 805 << false << 0;
        QTest::newRow("empty") << 0 << true << 0;
        QTest::newRow("negative") << -5 << false << 0;
    }

    void messageParts()
    {
        QFETCH(int, length);
        QFETCH(bool, arabic);
        QFETCH(int, parts);
        QCOMPARE(SmsClient::getMsgCount(length, arabic), parts);
        // A string cannot have a negative length, so ClacPoints() is tried only with positive
        // ones. It has to agree with getMsgCount() for a text of that length.
        if (length > 0)
            QCOMPARE(SmsClient::ClacPoints(QString(length, QChar(arabic ? 0x0628 : 'a')), arabic), parts);
    }

    void unicodeAndArabic()
    {
        // Each character becomes the four hex digits of its UTF-16 code: 0061 for the letter a,
        // 0020 for the blank and 0628 for the Arabic letter.
        QCOMPARE(SmsClient::ConvertToUnicode(QStringLiteral("a ب")), QStringLiteral("006100200628"));
        // A character the conversion does not take is left out without a mark: three characters go
        // in and two groups of four digits come out.
        QCOMPARE(SmsClient::ConvertToUnicode(QStringLiteral("aéب")), QStringLiteral("00610628"));
        // Line ends are kept, and so are the multiplication sign, 00D7, and the Arabic question
        // mark, 061F.
        QCOMPARE(SmsClient::ConvertToUnicode(QStringLiteral("\r\n×؟")), QStringLiteral("000D000A00D7061F"));
        QVERIFY(!SmsClient::IsArabic(QStringLiteral("Room 12b")));
        // A single Arabic letter among Latin ones is enough.
        QVERIFY(SmsClient::IsArabic(QStringLiteral("Room ب")));
    }

    void repliesAreTrimmed()
    {
        // Trimming takes control characters as well as blanks: the byte of value 1 after the last
        // blank goes too, and only 42 is left.
        QCOMPARE(SmsClient::trimmedReply(QByteArray("\r\n\t 42 \x01\0", 8)), QStringLiteral("42"));
    }
};

// The application object made here provides the event handling that the test server and the
// client's waits depend on.
QTEST_MAIN(TestSmsClient)
#include "tst_smsclient.moc"
