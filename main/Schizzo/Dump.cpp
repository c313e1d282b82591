/*
 * Writes a sheet as lines of text: its box, then the groups, then the strokes in drawing order
 * with indented lines for the parts a stroke has. The helpers append to one byte array, and num
 * puts a space before its number, so callers add no separator there. dumpFogli joins several
 * sheets and closes with the state line, which dump by itself leaves out.
 */
#include "Schizzo/Dump.h"

#include <charconv>

namespace {

// The shortest text that reads back as exactly this double.
void num(QByteArray &out, double v) {
    // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so the
    // conversion cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out += ' ';
    out.append(buffer, result.ptr - buffer);
}

void point(QByteArray &out, QPointF p) {
    num(out, p.x());
    num(out, p.y());
}

void rect(QByteArray &out, const QRectF &r) {
    num(out, r.x());
    num(out, r.y());
    num(out, r.width());
    num(out, r.height());
}

void path(QByteArray &out, const char *name, const Path &p) {
    out += "  ";
    out += name;
    for (const Path::Element &e : p.elements) {
        switch (e.kind) {
        case Path::Kind::Move:
            out += " M";
            point(out, e.p);
            break;
        case Path::Kind::Line:
            out += " L";
            point(out, e.p);
            break;
        case Path::Kind::Quad:
            out += " Q";
            point(out, e.c1);
            point(out, e.p);
            break;
        case Path::Kind::Cubic:
            out += " C";
            point(out, e.c1);
            point(out, e.c2);
            point(out, e.p);
            break;
        case Path::Kind::Close:
            out += " Z";
            break;
        }
    }
    out += '\n';
}

// Alpha comes first, so strokes that differ only in transparency dump differently: opaque red is
// #ffff0000.
QByteArray colour(const QColor &c) { return c.name(QColor::HexArgb).toLatin1(); }

QByteArray quoted(const QString &text) {
    QByteArray out = "\"";
    // Going byte by byte is enough: the escaped characters are ASCII, and no byte of a multi-byte
    // UTF-8 sequence has such a value. Escaping newlines keeps a text on its line.
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

} // namespace

QByteArray dump(const Foglio &foglio) {
    QByteArray out = "foglio";
    rect(out, foglio.box);
    out += '\n';
    // The map iterates in id order, so the order in which groups were added does not show.
    for (const auto &[id, box] : foglio.gruppi) {
        out += "gruppo " + quoted(id);
        rect(out, box);
        out += '\n';
    }
    for (std::size_t i = 0; i < foglio.tratti.size(); ++i) {
        const Tratto &t = foglio.tratti[i];
        out += "tratto " + QByteArray::number(qulonglong(i)) + ' ' + colour(t.color) + " width";
        num(out, t.width);
        out += " dash";
        // A continuous stroke leaves the word dash with no numbers after it.
        for (double d : t.dash)
            num(out, d);
        out += t.base ? " base" : "";
        out += t.evid ? " evid" : "";
        out += '\n';
        if (!t.path.isEmpty()) path(out, "path", t.path);
        if (t.fill) {
            out += t.fillSolid ? "  fill solid " : "  fill lines ";
            out += t.fillColor ? colour(*t.fillColor) : QByteArray("none");
            out += " width";
            num(out, t.fillWidth);
            out += '\n';
            path(out, "fillpath", *t.fill);
        }
        if (t.fillClip) path(out, "clip", *t.fillClip);
        if (t.freccia) {
            out += "  freccia";
            point(out, t.freccia->first);
            point(out, t.freccia->second);
            out += '\n';
        }
        if (t.testo) {
            out += "  testo " + quoted(t.testo->testo);
            point(out, t.testo->punto);
            num(out, t.testo->size);
            out += t.testo->bold ? " bold " : " light ";
            out += quoted(t.testo->ancora) + '\n';
        }
    }
    return out;
}

QByteArray dumpStato(quint32 stato) { return "caso " + QByteArray::number(stato) + '\n'; }

QByteArray dumpFogli(const std::vector<std::pair<QString, const Foglio *>> &fogli, quint32 stato) {
    QByteArray out;
    // The sheet pointers are dereferenced as they are and must not be null.
    for (const auto &[id, foglio] : fogli)
        out += "schizzo " + quoted(id) + '\n' + dump(*foglio);
    return out + dumpStato(stato);
}
