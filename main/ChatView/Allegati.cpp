#include "ChatView/Allegati.h"

void Allegati::scegli(const QString &, std::function<void()>) { ++scelte; }

void Allegati::manda(const QUrl &url, const QString &, std::function<void()>) { mandati.append(url); }
