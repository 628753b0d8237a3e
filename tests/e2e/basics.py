"""What every part of the real-window tests stands on: the failure they report, the virtual screen's size,
and the one way a process started here is stopped."""

import subprocess

SCREEN_W, SCREEN_H = 1024, 768


class Failure(Exception):
    pass


def stop(process):
    """Ends a process started here, by its id: politely, then for sure."""
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
