#pragma once
// The one instance of a session object: made on first use by shared() and alive for the process. A class
// derives from Singleton<Itself> and befriends it. One that QML reads as a singleton (QML_SINGLETON) takes
// create() as its factory, which hands QML that same instance, owned by C++; it has no public default
// constructor, or Qt would build a second instance for QML. A session made from arguments defines
// `static T *make()`; one that tests build on their own server (`Chat`, `Lezione`, `Quaderno`) keeps
// that constructor public.
#include <QJSEngine>

class QQmlEngine;

template <typename T> class Singleton {
public:
    static T &shared() {
        static T *instance = T::make(); // never destroyed: views and queued calls may outlive main()
        return *instance;
    }
    // The factory a QML_SINGLETON uses: the same instance, never deleted by an engine.
    static T *create(QQmlEngine *, QJSEngine *) {
        T *instance = &shared();
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

protected:
    static T *make() { return new T; }
};
