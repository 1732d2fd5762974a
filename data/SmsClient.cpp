/*
 * Talks to an SMS web service over HTTP, driven by a table that gives each operation its path,
 * parameters, reply form and error policy. The public methods name their row and pass positional
 * values to run; fetch sends the request and waits in a nested event loop, and readReply turns the
 * body into text, a code's message or table rows. Failures travel as SmsClientError until run
 * applies the row's policy. Because the wait handles events, the client can be destroyed
 * meanwhile, and a shared alive flag tells the waiting code to leave its members alone.
 */
#include "data/SmsClient.h"

#include "data/DataLog.h"
#include "data/LoginValues.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <array>
#include <limits>
#include <memory>

namespace {
using M = SmsOperation::Method;
using R = SmsOperation::Reply;
using E = SmsOperation::OnError;

// Who sends what: the `return` value, whether the login's credentials go along, the caller's
// parameters, the reply, what an error does, and whether the result is shown.
QList<SmsOperation> makeOperations()
{
    struct Row
    {
        const char* name;
        const char* path;
        M method;
        const char* returnValue;
        bool login;
        std::initializer_list<const char*> arguments;
        R reply;
        E onError;
        const char* element;
        bool shown;
    };
    // The service's own folder; two operations live elsewhere.
#define SMS_DIR "/sspaifcaisamls/"
    // An empty return value leaves the `return` parameter out, as for GetBalance. The argument
    // names are paired by position with the values of the calling method, so both orders must
    // agree: addnumbertoweb passes sub-group, number and name for gId, numbers and name. The
    // element names what a List reply repeats and also decides which table is filled.
    const Row rows[] = {
        {"getSiteApiFolders", "/getapi.php?return=xml&hashcodeis=", M::Get, "", true, {}, R::Discard, E::Throw, "", false},
        {"getCountries", SMS_DIR "getCountries.php", M::Get, "xml", false, {}, R::List, E::Show, "country", false},
        {"getCities", SMS_DIR "getCities.php", M::Get, "xml", false, {"code"}, R::List, E::Show, "city", false},
        {"GetMainGroupWeb", SMS_DIR "getmaingroups.php", M::Get, "xml", true, {}, R::List, E::Show, "MaingGroups", false},
        {"GetSubGroupWeb", SMS_DIR "getsubgroups.php", M::Get, "xml", true, {"gid"}, R::List, E::Show, "Subgroups", false},
        {"getGroupNumbersWeb", SMS_DIR "getGroupNumbers.php", M::Get, "xml", true, {"gsubid"}, R::List, E::Show,
         "Numbers", false},
        {"GetSenders", SMS_DIR "GetAllSenders.php", M::Get, "xml", true, {}, R::List, E::Show, "SenderArchive", false},
        {"AddMainGroupToWeb", SMS_DIR "addmaingrups.php", M::PostForm, "xml", true, {"name"}, R::XmlTexts, E::Swallow,
         "", false},
        {"addsubgrouptoweb", SMS_DIR "addsubgroups.php", M::PostForm, "xml", true, {"name", "parent"}, R::XmlTexts,
         E::ShowWithClass, "", false},
        {"renmaingroupweb", SMS_DIR "renamegroup.php", M::PostForm, "xml", true, {"name", "id", "parent"},
         R::XmlTexts, E::ShowWithClass, "", true},
        {"deletegroupweb", SMS_DIR "deletealgruopnumbers.php", M::PostForm, "xml", true, {"id", "parent"},
         R::XmlTexts, E::ShowWithClass, "", true},
        {"addnumbertoweb", SMS_DIR "addNumbers.php", M::Get, "string", true, {"gId", "numbers", "name"}, R::Text,
         E::Throw, "", true},
        {"activateUserMobile", SMS_DIR "activateUserMobile.php", M::Get, "string", false,
         {"username", "password", "acode"}, R::Text, E::Throw, "", true},
        // It has no path of its own: it goes where the numbers are added.
        {"activateUserEmail", SMS_DIR "addNumbers.php", M::Get, "string", false, {"username", "password", "acode"},
         R::Text, E::Throw, "", true},
        {"addnewuser", SMS_DIR "newuser.php", M::Get, "", false,
         {"userName", "password", "name", "country", "city", "mobile", "email"}, R::Code, E::Throw, "", true},
        {"addbalance", SMS_DIR "askforcharge.php", M::Get, "", true,
         {"points", "dodeposit", "depositername", "depositnumber", "deposittype", "depositdate", "depositto",
          "depositnot", "depositvalue"},
         R::Code, E::Throw, "", true},
        {"GetBalance", "/api/getbalance.php", M::Get, "", true, {}, R::Text, E::Throw, "", false},
        {"Send", "/api/sendsms.php", M::Get, "string", false,
         {"username", "password", "unicode", "message", "sender", "numbers"}, R::Text, E::Throw, "", false},
        {"NewSender", SMS_DIR "addSender.php", M::Get, "string", true, {"Sendername"}, R::Text, E::Throw, "", false},
        {"ActivateSender", SMS_DIR "ActiveSendername.php", M::Get, "xml", true, {"Snderid", "Activecode"}, R::Text,
         E::Throw, "", false},
        {"DeleteSender", SMS_DIR "deleteSender.php", M::Get, "string", true, {"SenderId"}, R::Text, E::Show, "", false},
        {"SetSenderDefualt", SMS_DIR "setDefultSender.php", M::Get, "string", true, {"SenderId"}, R::Text, E::Show, "",
         false},
    };
#undef SMS_DIR
    QList<SmsOperation> ops;
    for (const Row& row : rows) {
        SmsOperation o;
        o.name = QString::fromLatin1(row.name);
        o.path = QString::fromLatin1(row.path);
        o.method = row.method;
        o.returnValue = QString::fromLatin1(row.returnValue);
        o.loginCredentials = row.login;
        for (const char* argument : row.arguments)
            o.arguments << QString::fromLatin1(argument);
        o.reply = row.reply;
        o.onError = row.onError;
        o.element = QString::fromLatin1(row.element);
        o.showResult = row.shown;
        // The login's password, or one the caller gives, goes along.
        o.carriesPassword = row.login || o.arguments.contains(QStringLiteral("password"));
        // The one operation with a constant parameter; fetch appends it after the caller's values.
        if (o.name == QLatin1String("getGroupNumbersWeb"))
            o.fixed = {{QStringLiteral("maxperone"), QStringLiteral("1000000")}};
        ops << o;
    }
    return ops;
}

QString conversionText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Reads a decimal whole number, ignoring blanks at both ends. An empty text, other characters or a
// value beyond 64 bits throws, with the text quoted as it came. The list reader also calls it on
// attributes it does not store, just for this check.
qint64 integer(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw SmsClientError(conversionText(text));
    return value;
}

// Percent-encodes every byte outside the unreserved set ("+" and "&" included).
QByteArray urlEncoded(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

// application/x-www-form-urlencoded: as above, with blanks as "+".
QByteArray formEncoded(const QString& value)
{
    // The blank is kept out of the encoding so that it can become "+" afterwards. A plus sign in
    // the value is already %2B by then, so the two stay distinct: "a +b" becomes "a+%2Bb".
    return QUrl::toPercentEncoding(value, " ").replace(' ', '+');
}

// A failed request in words that never carry its address: the query holds the password.
QString errorText(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // With an HTTP status the text is built from code and reason alone, so no address can get into
    // it.
    if (status.isValid()) {
        return QStringLiteral("ردت خدمة الرسائل بالخطأ %1 %2")
            .arg(status.toInt())
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    QString text = reply.errorString();
    // Qt's own error text may quote the address. A redirect can make the requested and the final
    // address differ, and each can be spelled in several ways, so all these forms are replaced by
    // the address without query and user info.
    for (const QUrl& url : {reply.request().url(), reply.url()}) {
        const QString bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
            text.replace(form, bare);
    }
    return text;
}

// One element of a list reply: its attributes, its whole text and each child element's text.
struct ListElement
{
    QXmlStreamAttributes attributes;
    QString text;
    // One entry for each direct child element, empty when it has no text. Text of deeper elements
    // is added to the direct child that contains them.
    QStringList childTexts;
    QString attribute(const char* name) const { return attributes.value(QLatin1String(name)).toString(); }
    // A missing child reads as an empty text, so an element with too few children still gives a
    // row.
    QString child(int i) const { return i < childTexts.size() ? childTexts.at(i) : QString(); }
};
} // namespace

SmsClientError::SmsClientError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

// Derives from SmsClientError, so a handler that treats it differently has to stand before the one
// for the base class, as in run.
SmsClientGone::SmsClientGone()
    : SmsClientError(QStringLiteral("توقف انتظار رد خدمة الرسائل: أغلقت وحدة البيانات قبل وصوله"))
{
}

const QList<SmsOperation>& SmsClient::operations()
{
    static const QList<SmsOperation> table = makeOperations();
    return table;
}

// Exact, case-sensitive search, nullptr for an unknown name. The names are keys shared with the
// methods below, unusual spellings such as SetSenderDefualt included, so a change has to be made
// in both places.
const SmsOperation* SmsClient::operation(const QString& name)
{
    for (const SmsOperation& op : operations()) {
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

SmsClient::SmsClient()
    : m_network(new QNetworkAccessManager)
{
    // The tables are held by plain pointers and freed in the destructor.
    const auto table = [](const char* name, QStringList fields) {
        auto* t = new MemTable(QString::fromLatin1(name));
        t->setFields(fields);
        return t;
    };
    const auto s = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* n : names)
            list << QString::fromLatin1(n);
        return list;
    };
    FDMemTableCountries = table("FDMemTableCountries", s({"Country", "Sign", "Code", "Name"}));
    FDMemTableCities = table("FDMemTableCities", s({"Code", "ID", "Name"}));
    FDMemTableMainGroup = table("FDMemTableMainGroup", s({"ID", "GroupName", "Checked", "ID1"}));
    FDMemTableSubGruop = table("FDMemTableSubGruop", s({"ID", "GroupID", "GroupSubName", "Checked", "ID1"}));
    FDMemTableNumbers = table("FDMemTableNumbers",
                              s({"ID", "Grade", "Class", "ContactName", "ContactMobile", "GroupSubID", "Checked", "ID1"}));
    FDMemTableSenders = table("FDMemTableSenders", s({"SenderID", "SenderName", "State", "ActiveState", "ISDefult", "Checked"}));
    // The sub-groups shown are those of the main group's current row.
    FDMemTableSubGruop->setFilterFunction([this](const AbstractDataset& rows, int storageRow) {
        // Without a current main group no sub-group is shown.
        if (FDMemTableMainGroup->currentRow() < 0)
            return false;
        // fillList stores both sides as 64-bit integers, so they compare as numbers.
        return rows.storageValue(storageRow, rows.fieldIndex(QStringLiteral("GroupID")))
            == FDMemTableMainGroup->value(QStringLiteral("ID"));
    });
    FDMemTableSubGruop->setFiltered(true);
    // Moving to another main group changes the answer of the filter above without any change in
    // the sub-group table, so that table has to be made to filter again.
    QObject::connect(FDMemTableMainGroup, &AbstractDataset::currentRowChanged, FDMemTableSubGruop,
                     [this] { followMainGroup(); });
}

// The alive flag is cleared first: freeing the network manager destroys the awaited reply, which
// ends the loop in fetch, and fetch then reads the flag to learn that the members are gone. The
// flag is shared, so the copy held by fetch outlives the client.
SmsClient::~SmsClient()
{
    *m_alive = false;
    delete m_network; // frees a reply still awaited: its wait ends
    for (MemTable* t : {FDMemTableCountries, FDMemTableCities, FDMemTableMainGroup, FDMemTableSubGruop,
                        FDMemTableNumbers, FDMemTableSenders})
        delete t;
}

void SmsClient::followMainGroup()
{
    // Off and on again, so that the rows are chosen anew for the current main group.
    FDMemTableSubGruop->setFiltered(false);
    FDMemTableSubGruop->setFiltered(true);
}

QString SmsClient::baseAddress() const
{
    // A null m_base means that no address was set here. The global one is then read at each call,
    // so a change of GSiteURL takes effect with the next request. An empty but non-null m_base
    // counts as set, and fetch refuses it.
    return m_base.isNull() ? G().GSiteURL : m_base;
}

void SmsClient::setCredentials(const QString& userName, const QString& password)
{
    // From here on these stand in for the global user name and password in operations that send
    // the login's credentials.
    m_credentials = std::make_pair(userName, password);
}

QString SmsClient::trimmedReply(const QByteArray& reply)
{
    // Cuts blanks and control characters, everything up to U+0020, from both ends: "\r\n 117 \n"
    // becomes "117". The XML readers need this as well, since an XML declaration must not be
    // preceded by blank lines.
    const QString text = QString::fromUtf8(reply);
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

// Sends one request and blocks in a nested event loop until it ends, then returns the raw body.
// Throws SmsClientError for an unusable address, a request already running, a time-out, an
// oversized reply and a network or HTTP error. Throws SmsClientGone when the client was destroyed
// during the wait; after that no member may be used.
QByteArray SmsClient::fetch(const SmsOperation& op, const QStringList& values, const QStringList& extra)
{
    const QUrl base(baseAddress(), QUrl::StrictMode);
    // Strict parsing rejects a malformed address instead of repairing it, and an address without a
    // host or with another scheme is turned down before anything is sent.
    if (!base.isValid() || base.host().isEmpty()
        || (base.scheme() != QLatin1String("https") && base.scheme() != QLatin1String("http")))
        throw SmsClientError(QStringLiteral("عنوان خدمة الرسائل غير صالح: \"%1\"").arg(baseAddress()));
    // The mark covers the login's password as well as one among the arguments, so getCities may go
    // over http while GetBalance and Send may not.
    if (op.carriesPassword && base.scheme() != QLatin1String("https"))
        throw SmsClientError(QStringLiteral("لم يرسل شيء: كلمة المرور لا ترسل إلا إلى عنوان يبدأ بـ https "
                                            "(عنوان خدمة الرسائل الآن \"%1\")")
                                 .arg(baseAddress()));
    // The event loop below keeps handling user input, so a second operation can be started before
    // the first has its reply. It is turned away instead of being nested inside the first wait.
    if (m_busy)
        throw SmsClientError(QStringLiteral("خدمة الرسائل مشغولة بطلب آخر، أعد المحاولة بعد قليل"));

    // Both branches yield a temporary pair whose life the reference extends, so these are copies
    // that later changes of the credentials do not touch.
    const auto& [user, password] = m_credentials ? *m_credentials : std::make_pair(G().GUserName, G().GPassWord);
    QList<std::pair<QString, QString>> params;
    if (!op.returnValue.isEmpty())
        params.append({QStringLiteral("return"), op.returnValue});
    if (op.loginCredentials) {
        params.append({QStringLiteral("username"), user});
        params.append({QStringLiteral("password"), password});
    }
    // A value the caller left out is sent empty, and surplus values are not sent.
    // getGroupNumbersWeb passes three values but names only gsubid; the grade and class name stay
    // here for the rows of the list.
    for (int i = 0; i < op.arguments.size(); ++i)
        params.append({op.arguments.at(i), values.value(i)});
    params.append(op.fixed);
    // A flat list of name, value, name, value; a last name without a value is dropped.
    for (int i = 0; i + 1 < extra.size(); i += 2)
        params.append({extra.at(i), extra.at(i + 1)});

    QByteArray encoded;
    const bool form = op.method == SmsOperation::Method::PostForm;
    // Joins the pairs in the order they were added: getCities with code 20 gives
    // "return=xml&code=20". The same text serves as the query of a GET or the body of a form post,
    // and only the encoding of the values differs.
    for (const auto& [name, value] : params) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += name.toLatin1() + '=' + (form ? formEncoded(value) : urlEncoded(value));
    }
    QByteArray address = base.toEncoded(QUrl::StripTrailingSlash) + op.path.toLatin1();
    // The path of getSiteApiFolders already contains a query, so its parameters continue it with
    // "&", while the other GET paths start one with "?". A form post leaves the address bare.
    if (!form && !encoded.isEmpty())
        address += (op.path.contains(QLatin1Char('?')) ? '&' : '?') + encoded;

    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    // Redirects are followed except from https to http, so the demand for https made above also
    // holds for the address finally reached.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setSslConfiguration(m_tls);
    if (form)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    else
        request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

    m_busy = true;
    // A copy of the shared pointer, not a look through the member: the flag must stay readable
    // after the client is gone.
    const std::shared_ptr<bool> alive = m_alive;
    // Clears the busy mark however fetch is left, by return or by exception. Once the client is
    // destroyed, `busy` refers to freed memory, hence the look at the flag first.
    struct Idle
    {
        const std::shared_ptr<bool>& alive;
        bool& busy;
        ~Idle()
        {
            if (*alive)
                busy = false;
        }
    } idle{alive, m_busy};
    // Taken once, so that the timer and the error text name the same limit even if the setting
    // changes during the wait.
    const int timeoutMs = m_timeoutMs;
    // The QPointer turns null when the reply is destroyed along with the network manager, which
    // the handlers and the code after the loop test for.
    QPointer<QNetworkReply> reply(form ? m_network->post(request, encoded) : m_network->get(request));
    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    // The wait ends with the reply, with the time-out, or when the reply is freed with the client.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // Set before abort(), because an aborted reply also finishes with an error of its own. The
        // mark is tested ahead of that error, so the caller reads about the time-out and not about
        // a cancelled request.
        timedOut = true;
        if (reply)
            reply->abort();
        loop.quit();
    });
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // Stops at the announced size as well as the received one, so a huge reply is not loaded
        // to its end. The total is -1 when the service announces no length, and then only the
        // received bytes count.
        if (reply && (received > maxReplyBytes || total > maxReplyBytes)) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that is already finished will not signal again, and waiting for it would last until
    // the time-out.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    // Has to come before any use of the reply or a member, since both may have been freed during
    // the wait.
    if (!*alive || !reply)
        throw SmsClientGone();
    // From here on the reply is released on every way out, exceptions included. The deletion
    // itself is left to the event loop.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> done(reply.data(),
                                                                       [](QNetworkReply* r) { r->deleteLater(); });
    if (timedOut)
        throw SmsClientError(QStringLiteral("لم تجب خدمة الرسائل خلال %1 ثانية").arg(timeoutMs / 1000.0));
    const QByteArray body = tooLarge ? QByteArray() : reply->readAll();
    // The body is measured as well, for a reply whose size did not show in a progress signal. The
    // text names the limit in words, so it has to change together with maxReplyBytes.
    if (tooLarge || body.size() > maxReplyBytes)
        throw SmsClientError(QStringLiteral("رد خدمة الرسائل أكبر من 1 ميغابايت"));
    // Comes after the time-out and size tests, because their abort() leaves an error in the reply
    // too.
    if (reply->error() != QNetworkReply::NoError)
        throw SmsClientError(errorText(*reply));
    return body;
}

// Carries out one operation and applies the error policy of its row. No value means a failure that
// was already shown or logged here. An empty text is a success with nothing to say, as for List
// and Discard replies. Operations with the Throw policy pass the exception on to the caller.
std::optional<QString> SmsClient::run(const SmsOperation& op, const QStringList& values, const QStringList& extra)
{
    // Send handles pending events before its request goes out. One of them may destroy the client,
    // so the flag is copied beforehand and tested before a member is touched.
    if (op.name == QLatin1String("Send")) {
        const std::shared_ptr<bool> alive = m_alive;
        QCoreApplication::processEvents();
        if (!*alive)
            throw SmsClientGone();
    }
    // Without this, an add that fails with a shown or logged error would hand out the id of an
    // earlier one, since the adding methods read m_lastId after the call.
    m_lastId.clear();
    try {
        const QByteArray reply = fetch(op, values, extra);
        QString result = readReply(op, reply, values);
        if (op.showResult)
            Prompter::instance().information(nullptr, result);
        return result;
    } catch (const SmsClientGone&) {
        throw; // nothing of the client may be touched any more
    } catch (const SmsClientError& error) {
        switch (op.onError) {
        case SmsOperation::OnError::Throw:
            throw;
        case SmsOperation::OnError::Show:
            Prompter::instance().error(nullptr, error.text());
            break;
        case SmsOperation::OnError::ShowWithClass:
            Prompter::instance().error(nullptr, QStringLiteral("SmsClientError  : ") + error.text());
            break;
        case SmsOperation::OnError::Swallow:
            // AddMainGroupToWeb is the one operation with this policy. It sends the password, so
            // without an https address fetch has refused to send anything. That refusal is shown
            // to the user, while other failures go only to the log.
            if (op.carriesPassword && !QUrl(baseAddress()).scheme().startsWith(QLatin1String("https")))
                Prompter::instance().error(nullptr, error.text());
            else
                qCInfo(lcData) << "SMS operation" << qUtf8Printable(op.name) << "failed:" << error.what();
            break;
        }
        return std::nullopt;
    }
}

QString SmsClient::readReply(const SmsOperation& op, const QByteArray& reply, const QStringList& values)
{
    switch (op.reply) {
    case SmsOperation::Reply::Discard:
        return {};
    case SmsOperation::Reply::Text:
        return trimmedReply(reply);
    case SmsOperation::Reply::Code:
        // A body that is not a number makes codeReplyMessage throw, so it is handled under the
        // row's policy like a failed request.
        return codeReplyMessage(op.name, trimmedReply(reply));
    case SmsOperation::Reply::XmlTexts: {
        QXmlStreamReader xml(trimmedReply(reply));
        QString errorMsg;
        QString lastId;
        bool haveError = false;
        bool haveId = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The first ErrorMsg and the first lastid count, at whatever depth they stand.
            // readElementText moves on to the closing tag, and including child elements keeps
            // markup inside the text from being an error.
            if (!haveError && xml.name() == QLatin1String("ErrorMsg")) {
                errorMsg = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                haveError = true;
            } else if (!haveId && xml.name() == QLatin1String("lastid")) {
                lastId = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                haveId = true;
            }
        }
        // A syntax error also ends the loop, so it is told apart from a normal end here. m_lastId
        // is set only after this test and stays empty for a broken reply.
        if (xml.hasError())
            throw SmsClientError(QStringLiteral("رد خدمة الرسائل ليس XML سليماً: ") + xml.errorString());
        // Kept apart from the message, whatever lines the message holds.
        m_lastId = lastId;
        return errorMsg;
    }
    case SmsOperation::Reply::List:
        fillList(op, reply, values);
        return {};
    }
    return {};
}

// Chooses by the XML element of the row. Whatever matches none of the five names gets the sender
// table, even the empty element of an operation without a list, so the answer has a meaning only
// for List operations.
MemTable* SmsClient::tableFor(const SmsOperation& op) const
{
    if (op.element == QLatin1String("country"))
        return FDMemTableCountries;
    if (op.element == QLatin1String("city"))
        return FDMemTableCities;
    if (op.element == QLatin1String("MaingGroups"))
        return FDMemTableMainGroup;
    if (op.element == QLatin1String("Subgroups"))
        return FDMemTableSubGruop;
    if (op.element == QLatin1String("Numbers"))
        return FDMemTableNumbers;
    return FDMemTableSenders;
}

// Replaces the rows of the operation's table with those of the reply. The caller's values are
// needed too, because some columns come from them and not from the service. Rows are added as
// elements close, so a failure halfway leaves those read before it in the table.
void SmsClient::fillList(const SmsOperation& op, const QByteArray& reply, const QStringList& values)
{
    MemTable* table = tableFor(op);
    table->clear();
    // Holds the text of the element converted last, so that an error can name the entry it belongs
    // to.
    m_lastText.clear();
    // One bad element skips only itself in the sub-group and number lists.
    const bool skipBad = op.element == QLatin1String("Subgroups") || op.element == QLatin1String("Numbers");
    // Makes one row from a complete element. Countries and cities are read from their child
    // elements by position, whatever these are called; the other lists are read from attributes
    // and the element's text. An attribute that should be a number and is not makes this throw.
    const auto rowOf = [&](const ListElement& e) -> QVariantMap {
        const auto s = [](const char* n) { return QString::fromLatin1(n); };
        if (op.element == QLatin1String("country"))
            return {{s("Country"), e.child(0)}, {s("Sign"), e.child(0)}, {s("Code"), e.child(1)}, {s("Name"), e.child(2)}};
        // The reply does not say which country a city belongs to, so Code is the value the caller
        // asked with.
        if (op.element == QLatin1String("city"))
            return {{s("Code"), values.value(0)}, {s("ID"), e.child(0)}, {s("Name"), e.child(1)}};
        if (op.element == QLatin1String("MaingGroups")) {
            m_lastText = e.text;
            // The count is not stored. Converting it refuses an element whose count is missing or
            // not a number, just as for a bad groupid.
            integer(e.attribute("count"));
            const qint64 id = integer(e.attribute("groupid"));
            return {{s("GroupName"), e.text}, {s("ID"), id}, {s("ID1"), id}, {s("Checked"), false}};
        }
        if (op.element == QLatin1String("Subgroups")) {
            m_lastText = e.text;
            integer(e.attribute("count"));
            const qint64 id = integer(e.attribute("groupid"));
            // GroupID ties the row to its main group: the filter set in the constructor compares
            // it with ID of the main group table.
            return {{s("GroupSubName"), e.text}, {s("GroupID"), integer(e.attribute("maingroupid"))},
                    {s("ID"), id}, {s("ID1"), id}, {s("Checked"), false}};
        }
        if (op.element == QLatin1String("Numbers")) {
            m_lastText = e.text;
            integer(e.attribute("count"));
            const qint64 id = integer(e.attribute("contact_id"));
            // Grade and Class below are the caller's second and third values, which were not part
            // of the request.
            return {{s("ContactName"), e.text}, {s("ID"), id}, {s("ID1"), id},
                    {s("GroupSubID"), integer(e.attribute("subgroupID"))},
                    {s("ContactMobile"), e.attribute("mobilenumber")}, {s("Grade"), values.value(1)},
                    {s("Class"), values.value(2)}, {s("Checked"), false}};
        }
        // What remains are the senders. Their ids and states are kept as text, so no element of
        // this list is refused for a bad number.
        m_lastText = e.text;
        return {{s("SenderName"), e.text}, {s("SenderID"), e.attribute("SenderID")},
                {s("ActiveState"), e.attribute("ActiveState")}, {s("State"), e.attribute("State")},
                {s("ISDefult"), e.attribute("ISDefult")}, {s("Checked"), false}};
    };

    QXmlStreamReader xml(trimmedReply(reply));
    int depth = 0; // inside a list element: 1 for the element itself
    ListElement current;
    // For a city with the children 5 and X the depth runs 1, 2, 1, 2, 1, 0 and childTexts ends as
    // "5", "X". Elements outside a list element are passed over at depth 0.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // The name is compared only at depth 0, so an element of the same name inside a list
            // element is taken as a child and starts no new row.
            if (depth == 0 && xml.name() == op.element) {
                current = ListElement();
                current.attributes = xml.attributes();
                depth = 1;
            } else if (depth > 0) {
                // Only a direct child opens a new entry; a deeper element writes into the entry of
                // the child around it.
                if (depth == 1)
                    current.childTexts.append(QString());
                ++depth;
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0) {
                current.text += xml.text();
                // At depth 2 or more an entry exists, because stepping from 1 to 2 has appended
                // it. Text at depth 1 belongs to the element alone.
                if (depth >= 2)
                    current.childTexts.last() += xml.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            // The row is made at the closing tag, when the text and the children are complete.
            // Closing tags outside a list element leave the depth at 0.
            if (depth > 0 && --depth == 0) {
                try {
                    table->appendRow(rowOf(current));
                } catch (const SmsClientError& error) {
                    // One bad main group stops the whole list. A group "Staff" with the count "x"
                    // gives "'x' is not a valid integer value: Staff".
                    if (!skipBad) {
                        throw SmsClientError(m_lastText.isEmpty() ? error.text()
                                                                  : error.text() + QStringLiteral(": ") + m_lastText);
                    }
                    qCInfo(lcData) << "SMS list element skipped:" << error.what();
                }
            }
            break;
        default:
            break;
        }
    }
    // Malformed XML is noticed only when the reader reaches it, after the rows before it were
    // added.
    if (xml.hasError())
        throw SmsClientError(QStringLiteral("رد خدمة الرسائل ليس XML سليماً: ") + xml.errorString());
    table->first();
}

// A failure that run has already shown or logged comes back as an empty text, the same as an empty
// reply. Code that must tell them apart uses run, as list does.
QString SmsClient::call(const QString& name, const QStringList& values, const QStringList& extra)
{
    const SmsOperation* op = operation(name);
    if (!op)
        throw SmsClientError(QStringLiteral("Unknown SMS operation ") + name);
    return run(*op, values, extra).value_or(QString());
}

void SmsClient::getSiteApiFolders()
{
    call(QStringLiteral("getSiteApiFolders"), {});
}

// Empties the table before the request, so a failed one does not leave the rows of an earlier list
// on show. The name must be one of the operation table, as the pointer is used without a test.
// False means that the failure was already reported.
bool SmsClient::list(const char* name, const QStringList& values)
{
    const SmsOperation* op = operation(QString::fromLatin1(name));
    tableFor(*op)->clear();
    return run(*op, values, {}).has_value();
}

bool SmsClient::getCountries()
{
    return list("getCountries", {});
}

bool SmsClient::getCities(const QString& code)
{
    return list("getCities", {code});
}

bool SmsClient::GetMainGroupWeb()
{
    return list("GetMainGroupWeb", {});
}

bool SmsClient::GetSubGroupWeb(const QString& mainGroupId)
{
    return list("GetSubGroupWeb", {mainGroupId});
}

// Only the sub-group's id is sent; the grade and class name are written into each row that is
// read.
bool SmsClient::getGroupNumbersWeb(const QString& subGroupId, const QString& grade, const QString& className)
{
    return list("getGroupNumbersWeb", {subGroupId, grade, className});
}

bool SmsClient::GetSenders()
{
    return list("GetSenders", {});
}

// Pairs the service's message with the id from the same reply. m_lastId has to be read after the
// call, which clears and refills it. After a failure both are empty.
SmsClient::Added SmsClient::AddMainGroupToWeb(const QString& name)
{
    const QString errorMsg = call(QStringLiteral("AddMainGroupToWeb"), {name});
    return {errorMsg, m_lastId};
}

SmsClient::Added SmsClient::addsubgrouptoweb(const QString& name, const QString& parent)
{
    const QString errorMsg = call(QStringLiteral("addsubgrouptoweb"), {name, parent});
    return {errorMsg, m_lastId};
}

// Gives back the service's ErrorMsg text, which run has already shown, so a caller need not show
// it again.
QString SmsClient::renmaingroupweb(const QString& name, const QString& id, const QString& parent)
{
    return call(QStringLiteral("renmaingroupweb"), {name, id, parent});
}

QString SmsClient::deletegroupweb(const QString& id, const QString& parent)
{
    return call(QStringLiteral("deletegroupweb"), {id, parent});
}

QString SmsClient::addnumbertoweb(const QString& subGroupId, const QString& number, const QString& name)
{
    return call(QStringLiteral("addnumbertoweb"), {subGroupId, number, name});
}

// The user name and password are arguments here and not the login's, since an account is being
// activated that need not be the one logged in.
QString SmsClient::activateUserMobile(const QString& userName, const QString& password, const QString& code)
{
    return call(QStringLiteral("activateUserMobile"), {userName, password, code});
}

QString SmsClient::activateUserEmail(const QString& userName, const QString& password, const QString& code)
{
    return call(QStringLiteral("activateUserEmail"), {userName, password, code});
}

// The numeric reply comes back as the text of newUserMessage, or as the number itself when it has
// none.
QString SmsClient::addnewuser(const QString& userName, const QString& password, const QString& name,
                              const QString& country, const QString& city, const QString& mobile, const QString& email)
{
    return call(QStringLiteral("addnewuser"), {userName, password, name, country, city, mobile, email});
}

// Expects nine values in the order of the table row, from points to depositvalue. Missing ones at
// the end are sent empty, and a tenth would be ignored.
QString SmsClient::addbalance(const QStringList& depositFields)
{
    return call(QStringLiteral("addbalance"), depositFields);
}

QString SmsClient::GetBalance()
{
    return call(QStringLiteral("GetBalance"), {});
}

// The credentials come from the caller, because the row of this operation sends none of the
// login's. The message goes out as given, without conversion here, and failures are thrown to the
// caller.
QString SmsClient::Send(const QString& userName, const QString& password, const QString& unicode,
                        const QString& message, const QString& sender, const QString& numbers,
                        const std::optional<QDateTime>& sendTime, int kind)
{
    Q_UNUSED(kind)
    QStringList extra;
    if (sendTime)
        extra << QStringLiteral("numbers") << numbers;
    return call(QStringLiteral("Send"), {userName, password, unicode, message, sender, numbers}, extra);
}

QString SmsClient::NewSender(const QString& senderName)
{
    return call(QStringLiteral("NewSender"), {senderName});
}

QString SmsClient::ActivateSender(const QString& senderId, const QString& activeCode)
{
    return call(QStringLiteral("ActivateSender"), {senderId, activeCode});
}

// A failure is shown by run and then gives an empty text, unlike in NewSender and ActivateSender,
// which throw.
QString SmsClient::DeleteSender(const QString& senderId)
{
    return call(QStringLiteral("DeleteSender"), {senderId});
}

QString SmsClient::SetSenderDefualt(const QString& senderId)
{
    return call(QStringLiteral("SetSenderDefualt"), {senderId});
}

// One listed letter is enough, so a mixed text counts as Arabic. Digits, punctuation and other
// characters outside the list do not affect the answer, and an empty text gives false.
bool SmsClient::IsArabic(const QString& text)
{
    static const QString letters = QStringLiteral("إلإدجحخهعغفقثصضطكمنتالبيسشظزوةىلارؤءئآلآ");
    for (const QChar c : text) {
        if (letters.contains(c))
            return true;
    }
    return false;
}

// Finds the first bound that the length does not exceed; its position is the number of parts. An
// Arabic text of 70 characters is one part and one of 71 is two, while a Latin text stays at one
// part up to 160. Past the last bound, 402 or 804, the answer is 0, the same as for an empty text,
// so 0 does not mean that a message costs nothing.
int SmsClient::getMsgCount(int length, bool arabic)
{
    static constexpr std::array<int, 6> arabicBounds{70, 134, 201, 268, 335, 402};
    static constexpr std::array<int, 6> latinBounds{160, 268, 402, 536, 670, 804};
    if (length <= 0)
        return 0;
    const auto& bounds = arabic ? arabicBounds : latinBounds;
    for (int parts = 0; parts < int(bounds.size()); ++parts) {
        if (length <= bounds[parts])
            return parts + 1;
    }
    return 0;
}

int SmsClient::ClacPoints(const QString& message, bool arabic)
{
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two.
    return getMsgCount(int(message.size()), arabic);
}

// Writes each permitted character as four uppercase hexadecimal digits without a separator: "A"
// followed by U+0628 gives "00410628". Characters that are not permitted, such as tabs, emoji and
// Arabic-Indic digits, are left out without notice, so the result can be shorter than four digits
// for each character of the input.
QString SmsClient::ConvertToUnicode(const QString& text)
{
    const auto allowed = [](char16_t c) {
        return (c >= 0x20 && c <= 0x7E) || c == 0x0D || c == 0x0A || c == 0xA9 || c == 0xAE || c == 0xA7
            || c == 0xF7 || c == 0xD7 || c == 0x060C || c == 0x061B || c == 0x061F || (c >= 0x0621 && c <= 0x063A)
            || (c >= 0x0641 && c <= 0x064A) || c == 0x0640 || (c >= 0x064B && c <= 0x0651);
    };
    QString codes;
    for (const QChar c : text) {
        if (allowed(c.unicode()))
            codes += QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    }
    return codes;
}

// Belongs to addnewuser alone, as the same number means something else in balanceMessage: 102 is a
// user name already taken here and a wrong user name there. An unlisted code gives an empty text,
// on which codeReplyMessage falls back to the number.
QString SmsClient::newUserMessage(int code)
{
    switch (code) {
    case 101: return QStringLiteral(" يوجد خطأ فى البيانات ");
    case 102: return QStringLiteral("اسم المستخدم مستخدم من قبل ");
    case 103: return QStringLiteral("البريد الالكتروني مسجل من قبل ");
    case 104: return QStringLiteral("رقم الجوال مسجل من قبل ");
    case 111: return QStringLiteral("الارسال مغلق ");
    case 113: return QStringLiteral(" حدث خطأ لم يتم اضافة المستخدم ");
    case 114:
        return QStringLiteral(" تم ارسال طلب اشتراك وسيتم الردعليه خلال 24 ساعه،عند الموافقة على عضويتك سيتم ارسال رسالة "
                              "على بريدك الالكترونى لتفعيل البريد الالكترونى وسيتم ارسال رسالة على التليفون فيها كود "
                              "لتفعيل التليفون ");
    case 115: return QStringLiteral(" تم تسجيل اشتراكك بنجاح ويمكنك الدخول الى لوحة التحكم الخاصه بك ");
    case 116: return QStringLiteral("تم تسجيل الاشتراك بنجاح ولكن يجب عليك تفعيل بياناتك ");
    default: return {};
    }
}

// Translates a numeric reply: "117" becomes the confirmation of a charge request for addbalance
// but stays "117" for addnewuser, which has no such code. Text that is not a number throws.
QString SmsClient::codeReplyMessage(const QString& operation, const QString& reply)
{
    const qint64 value = integer(reply);
    // Only a code of the tables has a message: a larger number is no code, however its low bits read.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return reply;
    // Within the range tested above nothing is lost. Without that test 4294967397 would be cut
    // down to 101 and get that code's message.
    const int code = int(value);
    const QString message = operation == QLatin1String("addnewuser") ? newUserMessage(code) : balanceMessage(code);
    return message.isEmpty() ? reply : message;
}

// Serves every operation with a Code reply except addnewuser, which in the table is addbalance. An
// empty text again means that the code is not listed.
QString SmsClient::balanceMessage(int code)
{
    switch (code) {
    case 101: return QStringLiteral(" البيانات ناقصة\" ");
    case 102: return QStringLiteral("اسم المستخدم غير صحيح ");
    case 103: return QStringLiteral("كلمة المرور غير صحيحة ");
    case 104: return QStringLiteral("رقم الجوال مسجل من قبل ");
    case 111: return QStringLiteral("الارسال مغلق ");
    case 113: return QStringLiteral(" الحساب غير مفعل ");
    case 114: return QStringLiteral(" الحساب موقوف");
    case 115: return QStringLiteral(" غير مفعل جوال ");
    case 116: return QStringLiteral("غير مفعل بريد الكترونى ");
    case 117: return QStringLiteral("تم ارسال طلب الشحن بنجاح ");
    case 118: return QStringLiteral("من فضلك ادخل عدد النقاط ");
    case 119: return QStringLiteral("خطا فى ادخال البيانات من فضلك اتصل بالدعم الفنى ");
    default: return {};
    }
}
