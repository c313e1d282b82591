#include "Kit/Molle.h"

#include <QJSEngine>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace {

constexpr double tolleranza = 0.002;
// Qt 6.4's bezier spline writes past its buffers beyond ten segments (seen under valgrind); eight
// follow the oscillator to within a hundredth.
constexpr int segmenti = 8;

struct Oscillatore {
    double w0; // natural angular frequency
    double zeta;

    Oscillatore(double risposta, double smorzamento)
        : w0(2 * std::numbers::pi / std::max(risposta, 0.01)), zeta(std::clamp(smorzamento, 0.05, 1.0)) {}

    double posizione(double t) const {
        const double a = zeta * w0;
        if (zeta >= 1) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-a * t) * (std::cos(wd * t) + a / wd * std::sin(wd * t));
    }
    double velocita(double t) const {
        if (zeta >= 1) return w0 * w0 * t * std::exp(-w0 * t);
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * w0 * t) * std::sin(wd * t) * w0 * w0 / wd;
    }
    // The last millisecond the motion is still further than the tolerance from its target.
    double assestamento() const {
        double ultimo = 0.001;
        for (double t = 0.001; t < 5; t += 0.001)
            if (std::abs(1 - posizione(t)) > tolleranza) ultimo = t;
        return ultimo + 0.001;
    }
};

// The settling time of a spring, in seconds, found once per response and damping: the search takes
// thousands of steps, and each spring animation asks for it for its duration and again for its curve.
double assestamento(double risposta, double smorzamento) {
    static std::mutex guardia;
    static std::map<std::pair<double, double>, double> noti;
    const std::lock_guard lock(guardia);
    const auto [posto, nuovo] = noti.try_emplace({risposta, smorzamento}, 0.0);
    if (nuovo) posto->second = Oscillatore(risposta, smorzamento).assestamento();
    return posto->second;
}

} // namespace

Molle *Molle::create(QQmlEngine *, QJSEngine *) {
    static Molle *instance = new Molle;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

double Molle::posizione(double risposta, double smorzamento, double secondi) {
    return Oscillatore(risposta, smorzamento).posizione(secondi);
}

int Molle::durata(double risposta, double smorzamento) {
    return int(std::lround(assestamento(risposta, smorzamento) * 1000));
}

QVariantList Molle::curva(double risposta, double smorzamento) {
    const Oscillatore molla(risposta, smorzamento);
    const double T = durata(risposta, smorzamento) / 1000.0;
    // Hermite segments through samples of the motion, in normalised time; with the control points a third
    // of the way along x, x grows linearly inside each segment, so the spline is a function of time.
    QVariantList punti;
    punti.reserve(segmenti * 6);
    const double h = 1.0 / segmenti;
    for (int i = 0; i < segmenti; ++i) {
        const double u0 = i * h, u1 = (i + 1) * h;
        const double y0 = molla.posizione(u0 * T), d0 = molla.velocita(u0 * T) * T;
        const bool ultimo = i + 1 == segmenti;
        const double y1 = ultimo ? 1 : molla.posizione(u1 * T), d1 = ultimo ? 0 : molla.velocita(u1 * T) * T;
        punti << u0 + h / 3 << y0 + d0 * h / 3 << u1 - h / 3 << y1 - d1 * h / 3 << (ultimo ? 1 : u1) << y1;
    }
    return punti;
}
