#pragma once
// A plain-text dump of a traced sheet: every path element with coordinates written so that they read back
// exactly, and every other field of every stroke, then the generator state. Two traces are the same
// exactly when their dumps are; the golden files of the tests are such dumps.
#include "Schizzo/Gesso.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

QByteArray dump(const Foglio &foglio);
// The line that closes a dump: the generator state the next sketch starts from.
QByteArray dumpStato(quint32 stato);
// The sheets of a lesson's sketches, each after a "schizzo <id>" line, then the state.
QByteArray dumpFogli(const std::vector<std::pair<QString, const Foglio *>> &fogli, quint32 stato);
