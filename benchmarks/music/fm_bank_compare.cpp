// fm_bank_compare: how the two FM cores render the synthesiser's bank.
// Each instrument plays middle C at velocity 110 for a second and is
// released for half a second, through the synthesiser's own register
// writes, once on each core. Printed per instrument: the level of each
// core while the note is held, how alike the two spectra are (cosine of
// the magnitudes at the harmonics) and how alike the two envelopes are
// (correlation of the levels in 100 ms steps). Then the one register that
// the cores treat differently: the waveform-select enable bit.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "music/fmsynth.h"
#include "music/player.h"
#include "pc/host/sound.h"

namespace {

constexpr int kRate = pc::kSoundSampleRate;
std::unique_ptr<pc::OplChip> gChip;
void toChip(uint8_t reg, uint8_t value) { gChip->write(reg, value); }

std::vector<int16_t> play(pc::host::OplCore core, int program, bool waveSelect) {
    gChip = pc::host::makeOplChip(core);
    music::resetPlayer();
    music::setOplWriter(toChip);
    music::fmControl(music::FM_INIT);
    if (!waveSelect) gChip->write(0x01, 0x00);
    music::fmMessage(0xC0, static_cast<uint8_t>(program), 0);
    std::vector<int16_t> out(static_cast<size_t>(kRate * 3 / 2));
    music::fmMessage(0x90, 60, 110);
    gChip->render(out.data(), kRate);
    music::fmMessage(0x80, 60, 0);
    gChip->render(out.data() + kRate, kRate / 2);
    music::setOplWriter(nullptr);
    return out;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t n) {
    double sum = 0;
    for (size_t i = from; i < from + n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(n));
}

double db(double v) { return v > 0 ? 20 * std::log10(v / 32768.0) : -120; }

// Magnitudes at half the fundamental and its first twelve harmonics, 0.1 to 0.6 s.
std::vector<double> harmonics(const std::vector<int16_t>& s) {
    const double f0 = 261.63;
    std::vector<double> h;
    const size_t a = kRate / 10, n = kRate / 2;
    for (double k : {0.5, 1., 2., 3., 4., 5., 6., 7., 8., 9., 10., 11., 12.}) {
        const double w = 2 * M_PI * f0 * k / kRate;
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            const double win = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
            re += s[a + i] * win * std::cos(w * static_cast<double>(i));
            im += s[a + i] * win * std::sin(w * static_cast<double>(i));
        }
        h.push_back(std::sqrt(re * re + im * im));
    }
    return h;
}

double cosine(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double envelopeCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    std::vector<double> x, y;
    for (size_t at = 0; at + kRate / 10 <= a.size(); at += kRate / 10) {
        x.push_back(rms(a, at, kRate / 10));
        y.push_back(rms(b, at, kRate / 10));
    }
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
    mx /= static_cast<double>(x.size());
    my /= static_cast<double>(y.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 1;
}

}  // namespace

int main() {
    std::printf("prog  mame dB  nuked dB  diff dB  spectrum  envelope\n");
    for (int p = 0; p < 16; ++p) {
        const auto m = play(pc::host::OplCore::Mame, p, true);
        const auto n = play(pc::host::OplCore::Nuked, p, true);
        const double lm = db(rms(m, kRate / 20, kRate * 9 / 10)), ln = db(rms(n, kRate / 20, kRate * 9 / 10));
        std::printf("%4d  %7.1f  %8.1f  %7.1f  %8.3f  %8.3f\n", p, lm, ln, ln - lm, cosine(harmonics(m), harmonics(n)),
                    envelopeCorrelation(m, n));
    }
    // Program 2 uses waveform 2; with the enable bit of register 0x01 clear
    // an OPL2 plays sine waves instead.
    for (auto core : {pc::host::OplCore::Mame, pc::host::OplCore::Nuked}) {
        const double same = cosine(harmonics(play(core, 2, true)), harmonics(play(core, 2, false)));
        std::printf("%s: program 2 with waveform select off against on: spectrum %.3f\n",
                    core == pc::host::OplCore::Mame ? "mame " : "nuked", same);
    }
    return 0;
}
