#include "Buddy/BuddyView.h"
#include "Buddy/Buddy.h"
#include "Platform/Coperta.h"

#include <QQuickWindow>

QPointer<BuddyView> BuddyView::s_newest;

BuddyView::BuddyView(QQuickItem *parent) : QQuickItem(parent) {}

BuddyView::~BuddyView() = default;

void BuddyView::componentComplete() {
    QQuickItem::componentComplete();
    s_newest = this;
    // Making the web view starts the web engine, which takes about a quarter of a second: the window's
    // first frame does not wait for it, since the page's own first frame comes later anyway. A web view
    // made already moves here at once.
    if (Buddy::shared().madeWeb())
        attach();
    else
        attachAfterFirstFrame();
}

void BuddyView::attachAfterFirstFrame() {
    disconnect(m_firstFrame);
    if (!m_window || !isComponentComplete() || s_newest != this) return;
    // The signal comes from the render thread; the web view is made on this one.
    m_firstFrame = connect(
        m_window, &QQuickWindow::frameSwapped, this, [this] { attach(); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void BuddyView::attach() {
    if (s_newest != this) return; // a view made later has the web view, or will have it
    QQuickItem *web = Buddy::shared().web();
    web->setParentItem(this);
    web->setPosition({0, 0});
    web->setSize(size());
    followWindow();
    // The page starts from what its owner gave this view; a view given nothing sends nothing.
    if (m_sfondoSet) Buddy::shared().sfondo(m_deep, m_notte);
    if (m_statoSet) Buddy::shared().stato(m_stato);
}

void BuddyView::setStato(const QString &word) {
    m_statoSet = true;
    if (word == m_stato) return;
    m_stato = word;
    emit statoChanged();
    if (shows()) Buddy::shared().stato(word);
}

void BuddyView::setDeep(bool deep) {
    m_sfondoSet = true;
    if (deep == m_deep) return;
    m_deep = deep;
    emit sfondoChanged();
    if (shows()) Buddy::shared().sfondo(m_deep, m_notte);
}

void BuddyView::setNotte(bool notte) {
    m_sfondoSet = true;
    if (notte == m_notte) return;
    m_notte = notte;
    emit sfondoChanged();
    if (shows()) Buddy::shared().sfondo(m_deep, m_notte);
}

bool BuddyView::shows() const {
    const QQuickItem *web = Buddy::shared().madeWeb();
    return web && web->parentItem() == this;
}

void BuddyView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (shows()) Buddy::shared().madeWeb()->setSize(newGeometry.size());
}

void BuddyView::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_coperta.reset();
    m_window = value.window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibilityChanged, this, &BuddyView::followWindow);
    }
    if (!Buddy::shared().madeWeb()) attachAfterFirstFrame();
    followWindow();
}

bool BuddyView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Expose) followWindow();
    return false;
}

void BuddyView::followWindow() {
    QQuickItem *web = Buddy::shared().madeWeb(); // a view going away must not make the web view again
    if (!web || web->parentItem() != this) return;
    if (m_window && m_window->handle() && !m_coperta) {
        m_coperta = std::make_unique<Coperta>(m_window);
        connect(m_coperta.get(), &Coperta::copertaChanged, this, &BuddyView::followWindow);
    }
    const QWindow::Visibility visibility = m_window ? m_window->visibility() : QWindow::Hidden;
    web->setVisible(m_window && m_window->isExposed() && visibility != QWindow::Hidden &&
                    visibility != QWindow::Minimized && !(m_coperta && m_coperta->coperta()));
}
