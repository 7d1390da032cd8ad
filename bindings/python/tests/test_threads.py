"""Decoding on several threads at once gives what one thread gives."""

from __future__ import annotations

import threading

import netsift
from conftest import GOLDEN_FRAMES

ROUNDS = 30
SETTINGS = [dict(detail="summary"), dict(detail="full", width=55), dict(separators=False, max_lines=40)]


def decode_all(decoders):
    return [[decoder.decode(frame) for frame in GOLDEN_FRAMES.values()] for decoder in decoders]


def run_together(workers):
    """Starts every worker at the same moment and returns what each gave, or raises its error."""
    start = threading.Barrier(len(workers))
    results = [None] * len(workers)
    errors = []

    def run(index, work):
        try:
            start.wait()
            results[index] = [work() for _ in range(ROUNDS)]
        except BaseException as error:  # handed to the main thread
            errors.append(error)

    threads = [threading.Thread(target=run, args=(i, work)) for i, work in enumerate(workers)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if errors:
        raise errors[0]
    return results


def test_two_threads_with_two_decoders_give_the_single_threaded_result(data_dir):
    expected = decode_all([netsift.Decoder(data_dir, **s) for s in SETTINGS])
    per_thread = [[netsift.Decoder(data_dir, **s) for s in SETTINGS] for _ in range(2)]
    results = run_together([lambda decoders=decoders: decode_all(decoders) for decoders in per_thread])
    for rounds in results:
        assert all(result == expected for result in rounds)


def test_threads_sharing_one_decoder_take_turns(data_dir):
    shared = [netsift.Decoder(data_dir, **s) for s in SETTINGS]
    expected = decode_all(shared)
    results = run_together([lambda: decode_all(shared)] * 3)
    for rounds in results:
        assert all(result == expected for result in rounds)
