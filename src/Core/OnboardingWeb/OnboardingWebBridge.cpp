/*
 * Connects the onboarding page with the account, the settings and the host's callbacks. start()
 * loads the page with a configuration script and watches for changes; the page's "ready" message
 * stops the deadline and opens the way for push(), which sends later changes in, while dispatch()
 * carries the page's messages out. Load failures, timeouts and ended processes go through
 * record(), where the health object decides whether to abandon the page and tell the host.
 * m_observing gates this: once record() or tearDown() clears it, nothing here sets it again.
 */
#include "Core/OnboardingWeb/OnboardingWebBridge.h"

#include "Core/Account/Account.h"
#include "Core/OnboardingWeb/OnboardingWebStrings.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Settings/AppSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qm {

Q_LOGGING_CATEGORY(lcOnboardingWeb, "quillmoor.onboarding")

namespace {

template <typename Colours>
QJsonArray onboardingColours(const Colours& colours)
{
    QJsonArray out;
    for (quint32 c : colours)
        out.append(OnboardingWebBridge::colourText(c));
    return out;
}

// The whole of `text` as a number in the C locale's notation (no blanks, no sign of plus); none
// otherwise, and none for a number that JSON cannot hold (an infinity, not-a-number).
std::optional<double> onboardingNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    // The parse must use up the whole text: "0.5" reads, "0.5s" does not. The finite test is
    // needed because from_chars also accepts "inf" and "nan".
    const auto [at, error] = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || error != std::errc() || at != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString onboardingAccountState(Account::State state)
{
    // No default case, so a compiler can warn when a state is added. A signed-out state falls to
    // the return below.
    switch (state) {
    case Account::State::codeSent: return QStringLiteral("codeSent");
    case Account::State::signedIn: return QStringLiteral("signedIn");
    case Account::State::unavailable: return QStringLiteral("unavailable");
    case Account::State::signedOut: break;
    }
    return QStringLiteral("signedOut");
}

} // namespace

OnboardingWebBridge::OnboardingWebBridge(std::unique_ptr<OnboardingPageView> view, Host host, AppSettings& settings,
                                         Account& account, Options options, QObject* parent)
    : QObject(parent)
    , m_view(std::move(view))
    , m_host(std::move(host))
    , m_settings(settings)
    , m_account(account)
    , m_options(std::move(options))
    , m_readyTimer(new QTimer(this))
{
    // The timer ticks repeatedly and wake() compares the clock with a deadline, so the timeout
    // follows now() and not the timer's own idea of elapsed time.
    m_readyTimer->setInterval(m_options.wakeEvery);
    connect(m_readyTimer, &QTimer::timeout, this, &OnboardingWebBridge::wake);
}

OnboardingWebBridge::~OnboardingWebBridge()
{
    tearDown();
}

void OnboardingWebBridge::start()
{
    if (!m_observing)
        return;
    // The configuration already carries this accent, so push() sends one only if it has changed
    // since.
    m_lastAccent = m_settings.accent();
    if (loadPage())
        watch();
    else
        record(OnboardingWebHealth::Event::navigationFailed, QStringLiteral("load failed: the page could not be loaded"));
}

void OnboardingWebBridge::tearDown()
{
    // Cleared first, so a push already queued finds it false and does nothing. Running this twice
    // is harmless, which matters because the destructor calls it again.
    m_observing = false;
    cancelReadyTimer();
    for (const QMetaObject::Connection& c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    if (m_view) {
        // Detaching comes before stopping: a detached view reports nothing more, so the stop
        // cannot come back as a failed load.
        m_view->detach();
        m_view->stop();
        m_view.reset();
    }
}

bool OnboardingWebBridge::loadPage()
{
    if (m_options.directory.isEmpty() || !m_view)
        return false;
    // A reloaded page must announce itself again; until then push() holds back, since the page's
    // functions may not exist yet.
    m_pageIsReady = false;
    // The configuration is built at each load, so a reload starts from the current step, accent
    // and account state.
    if (!m_view->load(QStringLiteral("window.QM_CONFIG = ") + configJSON() + QLatin1Char(';')))
        return false;
    armReadyTimer();
    return true;
}

void OnboardingWebBridge::watch()
{
    // A second start() must not connect again, or each change would be signalled twice.
    if (m_watching)
        return;
    m_watching = true;
    m_watches = {
        connect(&m_account, &Account::stateChanged, this, &OnboardingWebBridge::schedulePush),
        connect(&m_account, &Account::busyChanged, this, &OnboardingWebBridge::schedulePush),
        connect(&m_account, &Account::errorMessageChanged, this, &OnboardingWebBridge::schedulePush),
        connect(&m_settings, &AppSettings::accentChanged, this, &OnboardingWebBridge::schedulePush),
    };
}

void OnboardingWebBridge::schedulePush()
{
    // Several changes before the next turn make one push with the latest values.
    if (m_pushPending || !m_observing)
        return;
    m_pushPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Reset before pushing, so a change made during the push can queue another. The call is
        // bound to this object, and Qt drops it if the bridge is destroyed first.
        m_pushPending = false;
        if (m_observing)
            push();
    }, Qt::QueuedConnection);
}

void OnboardingWebBridge::push()
{
    if (!m_pageIsReady || !m_view)
        return;
    // The account state goes out on each push, changed or not; the accent only when it differs
    // from the last one the page is known to have.
    m_view->evaluate(QStringLiteral("QM.accountState(") + json(accountPayload()) + QLatin1Char(')'));
    const AccentChoice accent = m_settings.accent();
    if (m_lastAccent != accent) {
        m_lastAccent = accent;
        m_view->evaluate(QStringLiteral("QM.setAccent(") + json(rawValue(accent)) + QStringLiteral(", true)"));
    }
}

void OnboardingWebBridge::dispatch(const QJsonValue& message, bool fromMainFrame)
{
    if (!fromMainFrame || !message.isObject())
        return;
    const QJsonObject body = message.toObject();
    const QJsonValue kind = body.value(QLatin1String("t"));
    if (!kind.isString())
        return;
    const QString t = kind.toString();

    if (t == QLatin1String("ready")) {
        // Recording comes first because it cancels the ready deadline. The push that follows
        // delivers what changed between building the configuration and now.
        record(OnboardingWebHealth::Event::pageReady, QString());
        m_pageIsReady = true;
        push();
    } else if (t == QLatin1String("step")) {
        const QJsonValue i = body.value(QLatin1String("i"));
        // JSON numbers arrive as doubles. A missing or non-numeric step becomes -1 and fails the
        // range test, 2.5 fails the whole-number test, and 3 reaches the host as 3.
        const double step = i.isDouble() ? i.toDouble() : -1;
        if (step >= 0 && step <= 4 && step == std::floor(step) && m_host.land)
            m_host.land(int(step));
    } else if (t == QLatin1String("accent")) {
        const QJsonValue name = body.value(QLatin1String("name"));
        if (const auto accent = name.isString() ? fromRaw<AccentChoice>(name.toString()) : std::nullopt) {
            m_lastAccent = *accent;   // before the setting changes: the page is not sent its own choice
            m_settings.setAccent(*accent);
        }
    } else if (t == QLatin1String("sendCode") || t == QLatin1String("verify")) {
        // Both messages share one path and differ only in the field they read and the account
        // method they call.
        const QJsonValue field = body.value(t == QLatin1String("verify") ? QLatin1String("code") : QLatin1String("email"));
        if (!field.isString())
            return;
        const bool verify = t == QLatin1String("verify");
        QPointer<Account> account(&m_account);
        // Queued, so the account acts after this message has been handled. The text is copied into
        // the closure, and the guarded pointer covers an account destroyed before the call runs.
        QMetaObject::invokeMethod(&m_account, [account, verify, text = field.toString()] {
            if (!account)
                return;
            if (verify)
                account->verify(text);
            else
                account->sendCode(text);
        }, Qt::QueuedConnection);
    } else if (t == QLatin1String("startOver")) {
        // The page's way back from the code to the address: only while a code is awaited, so a
        // signed-in session is never hidden and a build without accounts never offers sign-in.
        if (m_account.state() == Account::State::codeSent)
            m_account.abandonCode();
    } else if (t == QLatin1String("language")) {
        const QJsonValue code = body.value(QLatin1String("code"));
        // Choosing needs both callbacks, since a code is accepted only if it is in the list the
        // host offers.
        if (!code.isString() || !m_host.languages || !m_host.chooseLanguage)
            return;
        for (const Language& language : m_host.languages())
            if (language.code == code.toString()) {
                m_host.chooseLanguage(language.code);
                // Leaving at once means the list is not walked further after the host has switched
                // languages.
                return;
            }
    } else if (t == QLatin1String("finish")) {
        if (m_host.finish)
            m_host.finish();
    } else if (t == QLatin1String("perf")) {
        writePerf(body);
    }
}

void OnboardingWebBridge::writePerf(const QJsonObject& body) const
{
    // Measurements are asked for by the development switches only; the page's text is bounded.
    const QProcessEnvironment& env = m_options.environment;
    if (!env.contains(QStringLiteral("QUILLMOOR_ONBOARDING_PERF")) && !env.contains(QStringLiteral("QUILLMOOR_ONBOARDING_SCROLLTEST")))
        return;
    QByteArray line = QByteArrayLiteral("onboarding-perf ") + QJsonDocument(body).toJson(QJsonDocument::Compact);
    // One byte is kept back for the newline, so the finished line never exceeds kPerfLineBytes.
    if (line.size() > kPerfLineBytes - 1) {
        int cut = kPerfLineBytes - 1;
        // In UTF-8 a byte of the form 10xxxxxx continues a character. If the cut falls on the
        // third byte of a three-byte character, it moves back two places and the whole character
        // is dropped.
        while (cut > 0 && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80)
            --cut;   // not inside a character
        line.truncate(cut);
    }
    line.append('\n');
    if (m_options.writeError) {
        m_options.writeError(line);
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
}

void OnboardingWebBridge::loadFailed(bool committed, const LoadError& error)
{
    // A load replaced by a newer one or cancelled by a navigation decision arrives here too, and
    // must not count against the page.
    if (error.cancelled)
        return;
    record(OnboardingWebHealth::Event::navigationFailed,
           (committed ? QStringLiteral("navigation failed: ") : QStringLiteral("load failed: ")) + error.domain
               + QLatin1Char(' ') + QString::number(error.code));
}

void OnboardingWebBridge::processTerminated()
{
    if (!m_observing)
        return;
    // If the health object grants a reload but the load cannot start, control falls through and
    // the ended process is recorded as a failure.
    if (m_health.takeReload() && loadPage()) {
        qCWarning(lcOnboardingWeb).noquote() << "Quillmoor: web onboarding process terminated; reloading the page once";
        return;
    }
    record(OnboardingWebHealth::Event::processTerminated, OnboardingWebHealth::terminatedReason());
}

void OnboardingWebBridge::record(OnboardingWebHealth::Event event, const QString& reason)
{
    // This check keeps the host from being told twice: after the first abandonment, later failures
    // stop here.
    if (!m_observing)
        return;
    // Stopped whatever the health object answers, so a page that has reported ready cannot time
    // out afterwards.
    if (event == OnboardingWebHealth::Event::pageReady)
        cancelReadyTimer();
    if (m_health.apply(event) != OnboardingWebHealth::Outcome::abandon)
        return;
    cancelReadyTimer();
    qCWarning(lcOnboardingWeb).noquote()
        << QStringLiteral("Quillmoor: web onboarding abandoned (%1); using the native flow").arg(reason);
    // Cleared before the view is stopped and the host called, so a report either of them triggers
    // returns at the top of this method.
    m_observing = false;
    if (m_view)
        m_view->stop();
    // The host is called last, when the timer is off and the view stopped, because it may react by
    // tearing this bridge down.
    if (m_host.webFailed)
        m_host.webFailed();
}

void OnboardingWebBridge::armReadyTimer()
{
    // A reload comes through here again and gets a full new timeout.
    m_readyArmed = true;
    m_readyDeadline = now() + kReadyTimeout;
    m_readyTimer->start();
}

void OnboardingWebBridge::cancelReadyTimer()
{
    m_readyArmed = false;
    m_readyTimer->stop();
}

void OnboardingWebBridge::wake()
{
    // The flag is checked besides the time, so a tick without an armed deadline does nothing.
    if (!m_readyArmed || now() < m_readyDeadline)
        return;
    cancelReadyTimer();
    record(OnboardingWebHealth::Event::readyTimeout, OnboardingWebHealth::timeoutReason());
}

std::chrono::milliseconds OnboardingWebBridge::now() const
{
    if (m_options.now)
        return m_options.now();
    // This clock goes on counting while the machine is suspended, so time asleep counts towards
    // the ready deadline. Two seconds and 500000000 nanoseconds give 2500 ms.
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::milliseconds(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

QJsonObject OnboardingWebBridge::accountPayload() const
{
    const Account::State state = m_account.state();
    QJsonObject out{
        {QStringLiteral("state"), onboardingAccountState(state)},
        {QStringLiteral("busy"), m_account.isBusy()},
        {QStringLiteral("error"), m_account.errorMessage()},
        {QStringLiteral("codeLength"), Account::kCodeLength},
    };
    // The address is sent only in the two states that have one to show; otherwise the key is left
    // out, not sent empty.
    if (state == Account::State::codeSent || state == Account::State::signedIn)
        out.insert(QStringLiteral("address"), m_account.email());
    return out;
}

QStringList OnboardingWebBridge::shotFolders() const
{
    if (m_options.directory.isEmpty())
        return {};
    const QDir shots(m_options.directory + QStringLiteral("/shots"));
    QStringList out;
    // Entries are chosen by name alone: "en" is listed and "notes.txt" is not, but a plain file
    // without a dot would be listed as well.
    for (const QString& name : shots.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!name.contains(QLatin1Char('.')))
            out.append(name);
    // Sorted by character codes, so the order does not depend on the user's locale.
    std::sort(out.begin(), out.end());
    return out;
}

QString OnboardingWebBridge::colourText(quint32 rgb)
{
    // The mask drops the top eight bits, and padding keeps leading zeros: 0x0000C8FF becomes
    // "00C8FF".
    return QStringLiteral("%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString OnboardingWebBridge::json(const QJsonValue& value)
{
    if (value.isUndefined())
        return QStringLiteral("null");
    // The writer takes only objects and arrays: write the value as the one element of an array.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: ["en"] becomes "en" with its quotes, ready to stand as an
    // argument in a script.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QString OnboardingWebBridge::configJSON() const
{
    const QList<AccentChoice> accents = allCases<AccentChoice>();
    QJsonArray order;
    QJsonObject ramps;
    QJsonObject swatches;
    for (AccentChoice a : accents) {
        // Each accent gets a ramp, but only those with gradient stops get a swatch. They also come
        // first in the order; the second loop appends the rest, so each accent is listed once.
        ramps.insert(rawValue(a), onboardingColours(AccentColors::ambienceHexes(a)));
        if (const auto stops = AccentColors::gradientStops(a)) {
            swatches.insert(rawValue(a), onboardingColours(*stops));
            order.append(rawValue(a));
        }
    }
    for (AccentChoice a : accents)
        if (!AccentColors::gradientStops(a))
            order.append(rawValue(a));

    QJsonObject strings;
    const QHash<QString, QString> table = OnboardingWebStrings::table();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        strings.insert(it.key(), it.value());

    // Stays an empty list when the host offers no languages, so the key is present either way.
    QJsonArray languages;
    if (m_host.languages)
        for (const Language& l : m_host.languages())
            languages.append(QJsonObject{{QStringLiteral("code"), l.code}, {QStringLiteral("name"), l.name},
                                         {QStringLiteral("flag"), l.flag}});

    // The host's callbacks are optional; without them the page starts at step 0 in "en". The
    // account state is included so the page can draw before the first push.
    QJsonObject config{
        {QStringLiteral("accent"), rawValue(m_settings.accent())},
        {QStringLiteral("order"), order},
        {QStringLiteral("ramps"), ramps},
        {QStringLiteral("swatches"), swatches},
        {QStringLiteral("motion"), m_settings.animationsEnabled()},
        {QStringLiteral("codeLength"), Account::kCodeLength},
        {QStringLiteral("step"), m_host.step ? m_host.step() : 0},
        {QStringLiteral("strings"), strings},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("language"), m_host.language ? m_host.language() : QStringLiteral("en")},
        {QStringLiteral("shots"), QJsonArray::fromStringList(shotFolders())},
        {QStringLiteral("account"), accountPayload()},
    };

    // Development switches, each only when its variable is set (the empty value included).
    const QProcessEnvironment& env = m_options.environment;
    if (env.contains(QStringLiteral("QUILLMOOR_ONBOARDING_PERF")))
        config.insert(QStringLiteral("perf"), true);
    if (env.contains(QStringLiteral("QUILLMOOR_ONBOARDING_DEMOACCENTS")))
        config.insert(QStringLiteral("demoAccents"), true);
    if (env.contains(QStringLiteral("QUILLMOOR_ONBOARDING_EXP")))
        config.insert(QStringLiteral("exp"), env.value(QStringLiteral("QUILLMOOR_ONBOARDING_EXP")));
    // The scroll test turns measuring on as well, which is why writePerf() accepts either
    // variable.
    if (env.contains(QStringLiteral("QUILLMOOR_ONBOARDING_SCROLLTEST"))) {
        config.insert(QStringLiteral("scrolltest"), true);
        config.insert(QStringLiteral("perf"), true);
    }
    // A number that does not read, or that JSON cannot hold, drops its own key and nothing else.
    if (const auto glide = onboardingNumber(env.value(QStringLiteral("QUILLMOOR_ONBOARDING_GLIDE"))))
        config.insert(QStringLiteral("glide"), *glide);
    if (const auto autoplay = onboardingNumber(env.value(QStringLiteral("QUILLMOOR_ONBOARDING_AUTOPLAY"))))
        config.insert(QStringLiteral("autoplay"), *autoplay);

    QString text = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
    // Keeps the assignment in loadPage() valid: with no text at all the script would be a syntax
    // error.
    if (text.isEmpty())
        text = QStringLiteral("{}");
    // Both separators end a line inside a script; the text is spliced into one.
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

} // namespace qm

#include "moc_OnboardingWebBridge.cpp"
