#pragma once
// Shows the mascot: hosts the bridge's one web view, sized to this item. Making a new BuddyView moves the
// web view into it; the one made before stays empty. The web view is first made after the window's first
// frame, which then need not wait for the web engine to start. Its owner binds the assistant's activity and
// the backdrop to it, and each change reaches the page. The page is shown only while the window can be seen:
// hidden, minimised, not exposed or wholly covered, the page is hidden too and stops animating.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Coperta;

class BuddyView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stato READ stato WRITE setStato NOTIFY statoChanged)
    Q_PROPERTY(bool deep READ deep WRITE setDeep NOTIFY sfondoChanged)
    Q_PROPERTY(bool notte READ notte WRITE setNotte NOTIFY sfondoChanged)

public:
    explicit BuddyView(QQuickItem *parent = nullptr);
    ~BuddyView() override;

    const QString &stato() const { return m_stato; }
    void setStato(const QString &word);
    bool deep() const { return m_deep; }
    void setDeep(bool deep);
    bool notte() const { return m_notte; }
    void setNotte(bool notte);

signals:
    void statoChanged();
    void sfondoChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override; // the window's exposure

private:
    void attach();
    void attachAfterFirstFrame();
    bool shows() const; // the web view is in this view: the activity and backdrop go to the page
    void followWindow();

    static QPointer<BuddyView> s_newest; // the view made last, which the web view belongs in

    QPointer<QQuickWindow> m_window; // the window whose visibility the page follows
    QMetaObject::Connection m_firstFrame;
    std::unique_ptr<Coperta> m_coperta; // whether other windows cover it, once it has a native window
    QString m_stato = QStringLiteral("idle");
    bool m_deep = false;
    bool m_notte = false;
    bool m_statoSet = false;
    bool m_sfondoSet = false;
};
