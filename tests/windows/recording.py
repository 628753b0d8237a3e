"""The measures taken of a recording of the cues, in plain Python: the cues and the recording as mono samples
in -1..1 at one rate, where a cue starts (the normalised correlation of its opening with the recording),
how much of it sounds there, and the stretches of sound; and Recorder, which records a PulseAudio sink's
monitor noting when each piece arrived, so that a sample's place in the recording gives its time.

The recordings are raw signed 16-bit little-endian mono at RATE, as SoundServer.record() writes them."""

import array
import math
import operator
import os
import subprocess
import sys
import threading
import time
import wave

RATE = 44100
AUDIBLE = 0.01  # about -40 dB of full scale: above the recorder's floor, below any cue
COARSE = 4      # the coarse search looks at every 4th sample of sums of 4


def samples_of(ms, rate=RATE):
    return round(ms * rate / 1000.0)


def ms_of(samples, rate=RATE):
    return samples * 1000.0 / rate


def read_raw(path):
    """A raw recording as floats."""
    data = array.array("h")
    with open(path, "rb") as raw:
        data.frombytes(raw.read())
    if sys.byteorder != "little":
        data.byteswap()
    return [s / 32768.0 for s in data]


def write_wav(path, samples, rate=RATE):
    """Keeps a recording as a WAV file to listen to."""
    data = array.array("h", (max(-32768, min(32767, round(s * 32768.0))) for s in samples))
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(data.tobytes())


def read_cue(path, rate=RATE):
    """A 16-bit WAV cue mixed down to mono and brought to the rate (linear interpolation, enough to measure)."""
    with wave.open(path, "rb") as cue:
        channels, width, own = cue.getnchannels(), cue.getsampwidth(), cue.getframerate()
        frames = cue.readframes(cue.getnframes())
    if width != 2:
        raise ValueError(f"{path}: {8 * width}-bit samples; the cues are 16-bit")
    data = array.array("h")
    data.frombytes(frames)
    if sys.byteorder != "little":
        data.byteswap()
    mono = [sum(data[i:i + channels]) / (32768.0 * channels) for i in range(0, len(data), channels)]
    if own == rate:
        return mono
    count = int(len(mono) * rate / own)
    out = []
    for i in range(count):
        at = i * own / rate
        left = int(at)
        right = min(left + 1, len(mono) - 1)
        part = at - left
        out.append((1.0 - part) * mono[left] + part * mono[right])
    return out


def audible_length(samples):
    """Samples up to the end of the last one louder than AUDIBLE."""
    for i in range(len(samples) - 1, -1, -1):
        if abs(samples[i]) > AUDIBLE:
            return i + 1
    return 0


def first_audible(samples, start=0):
    """The first sample from start louder than AUDIBLE, or None."""
    for i in range(max(0, start), len(samples)):
        if abs(samples[i]) > AUDIBLE:
            return i
    return None


def stretches(samples, gap_ms=50, rate=RATE):
    """Stretches of sound (start, end) louder than AUDIBLE, gaps shorter than gap_ms bridged."""
    gap = samples_of(gap_ms, rate)
    found = []
    for i, s in enumerate(samples):
        if abs(s) <= AUDIBLE:
            continue
        if not found or i - found[-1][1] > gap:
            found.append([i, i + 1])
        found[-1][1] = i + 1
    return [tuple(f) for f in found]


def rms(samples, start, length):
    part = samples[start:start + length]
    return math.sqrt(sum(map(operator.mul, part, part)) / len(part)) if part else 0.0


def _correlation(rec, cue, at):
    """Normalised correlation of cue with rec placed at at, 0 where either is silent."""
    part = rec[at:at + len(cue)]
    if len(part) < len(cue):
        return 0.0
    both = sum(map(operator.mul, part, cue))
    energy = sum(map(operator.mul, part, part)) * sum(map(operator.mul, cue, cue))
    return both / math.sqrt(energy) if energy > 0 else 0.0


def _sums(samples, step):
    return [sum(samples[i:i + step]) for i in range(0, len(samples) - step + 1, step)]


def find_cue(rec, cue, start, end, opening):
    """Where the first `opening` samples of cue best match rec, starting in [start, end): (at, score), the
    score the normalised correlation, 0..1. A coarse pass on sums of COARSE samples, then sample by sample."""
    head = cue[:opening]
    start, end = max(0, start), min(end, len(rec) - len(head))
    if end <= start:
        return -1, 0.0
    coarse_rec = _sums(rec[start:end + len(head)], COARSE)
    coarse_cue = _sums(head, COARSE)
    best_at, best = -1, 0.0
    for k in range(0, len(coarse_rec) - len(coarse_cue) + 1):
        score = _correlation(coarse_rec, coarse_cue, k)
        if score > best:
            best_at, best = start + k * COARSE, score
    if best_at < 0:
        return -1, 0.0
    centre, best = best_at, 0.0
    for at in range(max(start, centre - 2 * COARSE), min(end, centre + 2 * COARSE + 1)):
        score = _correlation(rec, head, at)
        if score > best:
            best_at, best = at, score
    return best_at, best


def sounded_length(rec, cue, at, limit, rate=RATE):
    """How much of the first `limit` samples of cue, placed at at, the recording holds: the 10 ms windows
    where the recording is at least half as loud as the cue, or the cue itself is silent."""
    window = rate // 100
    limit = min(limit, len(cue), len(rec) - at)
    sounded = 0
    for done in range(0, limit - window + 1, window):
        own = rms(cue, done, window)
        if own <= AUDIBLE or rms(rec, at + done, window) >= own / 2:
            sounded += window
    return sounded


def loudest(samples, start=0, end=None):
    part = samples[max(0, start):end]
    return max(map(abs, part)) if part else 0.0


class Recorder:
    """Records a PulseAudio sink's monitor (parec, raw, RATE, mono) through a pipe, noting for each piece the
    wall-clock time (time.time()) it arrived at. time_of() gives a sample's time: its place after the piece's
    arrival that came soonest, which is where the recorder's own delays were least."""

    def __init__(self, env, device="null.monitor", latency_ms=10):
        self.process = subprocess.Popen(
            ["parec", f"--device={device}", f"--latency-msec={latency_ms}", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--raw"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.arrivals = []  # (samples recorded, time.time() when they had arrived)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.process.stdout.fileno()
        while True:
            piece = os.read(fd, 8192)
            now = time.time()
            if not piece:
                return
            self.data += piece
            self.arrivals.append((len(self.data) // 2, now))

    def started(self, timeout=5.0):
        """Waits until the first piece arrived; whether it did."""
        deadline = time.monotonic() + timeout
        while not self.arrivals and time.monotonic() < deadline:
            time.sleep(0.01)
        return bool(self.arrivals)

    def stop(self):
        """Stops the recorder; gives the recording as floats."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.thread.join(5)
        count = len(self.data) // 2
        data = array.array("h")
        data.frombytes(bytes(self.data[:2 * count]))
        if sys.byteorder != "little":
            data.byteswap()
        return [s / 32768.0 for s in data]

    def time_of(self, sample, span_s=2.0):
        """The wall-clock time sample arrived at, from the pieces that arrived within span_s after it."""
        best = None
        for count, at in self.arrivals:
            if count <= sample:
                continue
            offset = at - count / RATE  # when sample 0 would have arrived, after this piece
            if best is None or offset < best:
                best = offset
            if count > sample + span_s * RATE:
                break
        return None if best is None else best + sample / RATE

    def sample_at(self, when):
        """The sample recorded at wall-clock time when (the inverse of time_of, near when)."""
        guess = 0
        for count, at in self.arrivals:
            if at >= when:
                guess = count
                break
        else:
            guess = self.arrivals[-1][0] if self.arrivals else 0
        first = self.time_of(max(0, guess - 1))
        return guess if first is None else max(0, round(guess - 1 + (when - first) * RATE))
