// Watches the high-contrast signals: the XSETTINGS manager's property through xcb events on
// Qt's connection, Qt's theme and palette changes, and GNOME's setting through gsettings.
#include "look_watch.h"

#include "desktop/qt_xcb.h"

#include "desktop/own_look.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace telvaro {

namespace {

LookWatch* theWatch = nullptr;

// The screen XSETTINGS managers serve: the one DISPLAY names (":0.1"), else the first.
int screenNumber() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int n = dot > colon ? display.mid(dot + 1).toInt(&ok) : 0;
    return ok ? n : 0;
}

xcb_window_t rootOf(xcb_connection_t* c, int screen) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screen; ++i) {
        xcb_screen_next(&it);
    }
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Adds to the events this connection hears of a window, keeping those Qt already asked for.
void hearAlso(xcb_connection_t* c, xcb_window_t w, std::uint32_t mask) {
    const XcbReply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!a) {
        return;
    }
    if ((a->your_event_mask & mask) != mask) {
        const std::uint32_t value = a->your_event_mask | mask;
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &value);
    }
}

// Where GNOME's schema would be found, as GLib looks: GSETTINGS_SCHEMA_DIR, then each of
// XDG_DATA_DIRS (or its default). Without the schema gsettings has nothing to say.
bool gnomeSchemaInstalled() {
    const QString file = QStringLiteral("org.gnome.desktop.a11y.interface.gschema.xml");
    QStringList dirs;
    const QString own = qEnvironmentVariable("GSETTINGS_SCHEMA_DIR");
    if (!own.isEmpty()) {
        dirs += own.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
    QString data = qEnvironmentVariable("XDG_DATA_DIRS");
    if (data.isEmpty()) {
        data = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& d : data.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        dirs += d + QStringLiteral("/glib-2.0/schemas");
    }
    for (const QString& d : dirs) {
        if (QFileInfo::exists(d + QLatin1Char('/') + file)) {
            return true;
        }
    }
    // A schema compiled into a folder of its own (GSETTINGS_SCHEMA_DIR) may come without
    // its source: gsettings is asked there too.
    return !own.isEmpty();
}

} // namespace

LookWatch::LookWatch(ContrastChoice choice, bool darkPalette, QObject* parent)
    : QObject(parent), choice_(choice), darkPalette_(darkPalette) {
    theWatch = this;
    if (QtXcbConnection()) {
        findSettingsManager();
        qApp->installNativeEventFilter(this);
    }
    qApp->installEventFilter(this);
    recompute();
    // GNOME's setting is heard once the window is up: a process start is cheap, but not
    // so cheap that the first frame should wait for it.
    if (choice_ == ContrastChoice::Desktop) {
        QTimer::singleShot(250, this, &LookWatch::askGnome);
    }
}

LookWatch::~LookWatch() {
    if (qApp) {
        qApp->removeNativeEventFilter(this);
    }
    if (gnome_) {
        gnome_->disconnect(this);
        gnome_->kill();
        gnome_->waitForFinished(1000);
    }
    if (theWatch == this) {
        theWatch = nullptr;
    }
}

LookWatch* LookWatch::instance() {
    return theWatch;
}

std::optional<HighContrastLook> LookWatch::highContrast() const {
    if (!request_.on) {
        return std::nullopt;
    }
    return MakeHighContrastLook(request_.ground, request_.back, request_.text);
}

QPalette LookWatch::palette() const {
    const std::optional<HighContrastLook> hc = highContrast();
    return hc ? hc->palette() : LightPalette();
}

void LookWatch::findSettingsManager() {
    xcb_connection_t* c = QtXcbConnection();
    if (!c) {
        return;
    }
    if (!selection_) {
        // The three names asked at once: one round trip to the display server.
        const QByteArray names[] = {"_XSETTINGS_S" + QByteArray::number(screenNumber()),
                                    "_XSETTINGS_SETTINGS", "MANAGER"};
        xcb_intern_atom_cookie_t cookies[3];
        for (int i = 0; i < 3; ++i) {
            cookies[i] =
                xcb_intern_atom(c, 0, std::uint16_t(names[i].size()), names[i].constData());
        }
        std::uint32_t* atoms[] = {&selection_, &settingsAtom_, &managerAtom_};
        for (int i = 0; i < 3; ++i) {
            const XcbReply<xcb_intern_atom_reply_t> r(
                xcb_intern_atom_reply(c, cookies[i], nullptr));
            *atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        // A manager that starts later announces itself to the root window.
        if (const xcb_window_t root = rootOf(c, screenNumber())) {
            hearAlso(c, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        }
    }
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
    manager_ = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (manager_) {
        hearAlso(c, manager_, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    xsettingsTheme_ = readXSettingsTheme();
}

std::optional<QString> LookWatch::readXSettingsTheme() {
    xcb_connection_t* c = QtXcbConnection();
    if (!c || !manager_) {
        return std::nullopt;
    }
    const XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, manager_, settingsAtom_, settingsAtom_, 0, 1 << 16), nullptr));
    if (!r || r->format != 8) {
        return std::nullopt;
    }
    const QByteArray data(static_cast<const char*>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    return XSettingsString(data, "Net/ThemeName");
}

void LookWatch::askGnome() {
    if (gnome_) {
        gnomeAgain_ = true; // asked while a question is out: once more when it is answered
        return;
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty() || !gnomeSchemaInstalled()) {
        return;
    }
    gnome_ = new QProcess(this);
    gnome_->setProcessChannelMode(QProcess::SeparateChannels);
    gnome_->setStandardErrorFile(QProcess::nullDevice());
    connect(gnome_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const QByteArray out = gnome_->readAllStandardOutput().trimmed();
        gnome_->deleteLater();
        gnome_ = nullptr;
        // No schema, no key, no value: not asked.
        gnomeHighContrast_ = status == QProcess::NormalExit && code == 0 && out == "true";
        recompute();
        if (gnomeAgain_) {
            gnomeAgain_ = false;
            askGnome();
        }
    });
    connect(gnome_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart && gnome_) {
            gnome_->deleteLater();
            gnome_ = nullptr;
        }
    });
    gnome_->start(gsettings,
                  {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.a11y.interface"),
                   QStringLiteral("high-contrast")});
}

void LookWatch::recompute() {
    const ContrastRequest now =
        CombineRequest(choice_, xsettingsTheme_, GtkThemeFromEnvironmentOrFile(),
                       gnomeHighContrast_, ReadKdeGlobals(), darkPalette_);
    if (now == request_) {
        return;
    }
    request_ = now;
    emit changed();
}

void LookWatch::reread() {
    if (QtXcbConnection()) {
        xsettingsTheme_ = readXSettingsTheme();
    }
    recompute();
    if (choice_ == ContrastChoice::Desktop) {
        askGnome();
    }
}

bool LookWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !selection_) {
        return false;
    }
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (manager_ && p->window == manager_ && p->atom == settingsAtom_) {
            reread(); // a settings daemon that reloaded, or the desktop's switch
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
        if (manager_ && d->window == manager_) {
            manager_ = XCB_WINDOW_NONE;
            xsettingsTheme_.reset();
            recompute();
        }
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->type == managerAtom_ && m->format == 32 && m->data.data32[1] == selection_) {
            findSettingsManager();
            recompute();
        }
        break;
    }
    default:
        break;
    }
    return false; // Qt hears every event as before
}

bool LookWatch::eventFilter(QObject* watched, QEvent* event) {
    // A platform theme that changed (qt6ct, GTK's, KDE's) may come with a new GTK theme or
    // colour scheme in the files.
    const QEvent::Type type = event->type();
    const bool themeChanged = type == QEvent::ThemeChange && watched->isWidgetType() &&
                              static_cast<QWidget*>(watched)->isWindow();
    if ((themeChanged || (watched == qApp && type == QEvent::ApplicationPaletteChange)) &&
        !rereadQueued_) {
        rereadQueued_ = true; // every window hears the change; one reading serves them all
        QMetaObject::invokeMethod(
            this,
            [this] {
                rereadQueued_ = false;
                reread();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void FollowLook(QWidget* window) {
    LookWatch* watch = LookWatch::instance();
    if (!watch || !window) {
        return;
    }
    window->setPalette(watch->palette());
    QObject::connect(watch, &LookWatch::changed, window,
                     [window, watch] { window->setPalette(watch->palette()); });
}

} // namespace telvaro
