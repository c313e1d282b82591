// lumetto-fixture: a small application of known controls for the screen-helper tests. Its window has a
// solid colour and fixed control positions (no layouts), so a test can probe its pixels and its
// accessible controls. Prints "ready <window id>" once the window is shown, and "pressed" for each press
// on its first button.
//   lumetto-fixture [--at X,Y,W,H] [--colour NAME] [--label TEXT] [--buttons N] [--nest N] [--dock]
#include <QApplication>
#include <QCommandLineParser>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumetto-fixture"));
    QCommandLineParser parser;
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("window geometry"),
                                QStringLiteral("X,Y,W,H"), QStringLiteral("100,100,700,500"));
    const QCommandLineOption colour(QStringLiteral("colour"), QStringLiteral("background"),
                                    QStringLiteral("name"), QStringLiteral("#2e8b57"));
    const QCommandLineOption buttons(QStringLiteral("buttons"), QStringLiteral("extra buttons"),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption label(QStringLiteral("label"), QStringLiteral("the first button's text"),
                                   QStringLiteral("text"), QStringLiteral("Salva"));
    const QCommandLineOption nest(QStringLiteral("nest"), QStringLiteral("nested panes, each with a label"),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dock(QStringLiteral("dock"), QStringLiteral("a desktop panel"));
    parser.addOptions({at, colour, label, buttons, nest, dock});
    parser.process(app);

    const QStringList g = parser.value(at).split(u',');
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fixture"));
    window.setGeometry(g.value(0).toInt(), g.value(1).toInt(), g.value(2).toInt(), g.value(3).toInt());
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(parser.value(colour)));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    if (parser.isSet(dock)) {
        window.winId(); // Qt passes the window type on to X only for a window that exists
        window.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    }

    // Known controls, at known places inside the window.
    auto *salva = new QPushButton(parser.value(label), &window);
    salva->setGeometry(20, 20, 100, 30);
    // A press that reaches the button (through the screen helper's overlay) is reported.
    QObject::connect(salva, &QPushButton::pressed, [] {
        std::printf("pressed\n");
        std::fflush(stdout);
    });
    auto *sixty = new QLabel(QString(60, u'a'), &window);
    sixty->setGeometry(20, 60, 600, 20);
    auto *box = new QGroupBox(QString(61, u'b'), &window);
    box->setGeometry(20, 90, 300, 80);
    auto *inside = new QPushButton(QStringLiteral("Dentro"), box);
    inside->setGeometry(10, 30, 100, 30);
    const int extra = parser.value(buttons).toInt();
    for (int i = 0; i < extra; ++i) {
        auto *b = new QPushButton(QStringLiteral("Pulsante %1").arg(i), &window);
        b->setGeometry(20 + (i % 6) * 110, 180 + (i / 6) * 34, 100, 30);
    }
    // Panes inside panes: the label "livello k" sits k panes deep.
    QWidget *pane = &window;
    for (int k = 1; k <= parser.value(nest).toInt(); ++k) {
        pane = new QWidget(pane);
        pane->setGeometry(0, 0, window.width(), window.height());
        auto *level = new QLabel(QStringLiteral("livello %1").arg(k), pane);
        level->setGeometry(400, 20, 200, 20);
    }
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
