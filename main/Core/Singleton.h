#pragma once
// The one instance of a session object: made on first use, alive for the process, and handed to QML as a
// singleton owned by C++. A class derives from Singleton<Itself>, keeps its constructors private and
// befriends Singleton<Itself>; one whose construction takes arguments defines `static T *make()`.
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
