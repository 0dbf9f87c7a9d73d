"""The live feed of the demo site: chat messages and price ticks at a steady rate.

The feed is a pure function of the batch number, so every reader sees the same stream and a
benchmark gives two programs exactly the same work. Batches go out BATCHES_PER_SECOND times a
second; batch k carries the messages and ticks that fall due in it, so any rate is met over
each second without drift.
"""

import math

BATCHES_PER_SECOND = 20
DEFAULT_MESSAGES = 20  # per second
DEFAULT_TICKS = 50  # per second
MAX_RATE = 2000  # per second, per kind: a typo in a query must not swamp the machine
DEFAULT_EVERY = 60  # seconds on one section before the page moves on
KEEP_MESSAGES = 300  # the newest messages a page keeps, as real feeds do

SECTIONS = (
    ("/live", "Desk"),
    ("/live/markets", "Markets"),
    ("/live/news", "News"),
)

INSTRUMENTS = (
    ("DAX", 18450.0), ("CAC 40", 7580.0), ("FTSE MIB", 33900.0), ("IBEX 35", 11020.0),
    ("AEX", 905.0), ("STOXX 50", 4950.0), ("EUR/USD", 1.0912), ("EUR/GBP", 0.8571),
    ("Bund 10y", 2.31), ("OAT 10y", 2.94), ("BTP 10y", 3.72), ("Brent", 78.40),
)

_AUTHORS = ("Anna K.", "Mathieu R.", "Sofia L.", "Jonas W.", "Eva M.", "Pieter D.",
            "Lucia F.", "Henrik S.", "Desk bot", "Claire B.")
_OPENERS = ("Seeing", "Heads up:", "Flow check:", "Desk view:", "Just in:", "FYI",
            "Client asks about", "Watching", "Quiet tape in", "Big print in")
_SUBJECTS = ("Bund futures", "the euro", "Nordic banks", "DAX autos", "BTP-Bund spread",
             "French OATs", "Italian banks", "EUR/CHF", "Dutch gas", "luxury names",
             "the ECB minutes", "PMI surprise", "Swiss franc", "STOXX 50 calls")
_TAILS = ("bid again", "offered into the close", "unchanged after the print",
          "heavier than usual", "two-way, no real size", "catching up with US futures",
          "fading the morning move", "on real-money buying", "ahead of the auction",
          "after the headline; waiting for confirmation from the desk in Frankfurt",
          "a touch softer", "with stops above the highs")


def parse_rate(values, default):
    """A rate from a query value list: an integer 0..MAX_RATE, else the default."""
    try:
        rate = int(values[0])
    except (TypeError, ValueError, IndexError):
        return default
    return rate if 0 <= rate <= MAX_RATE else default


def due(k, rate):
    """How many items of a kind at rate per second fall due in batch k."""
    per = BATCHES_PER_SECOND
    return (rate * (k + 1)) // per - (rate * k) // per


def _first_index(k, rate):
    return (rate * k) // BATCHES_PER_SECOND


def message(n):
    """Message number n: [id, author, seconds into the day, text]."""
    text = " ".join((_OPENERS[n % len(_OPENERS)], _SUBJECTS[(n * 5) % len(_SUBJECTS)],
                     _TAILS[(n * 5 + n // 3) % len(_TAILS)]))
    if n % 4 == 0:  # some run longer, as real chat does
        text += f"; size {(n * 37) % 900 + 100}m, levels {(n * 13) % 97}/{(n * 17) % 89}"
    return [n, _AUTHORS[(n * 3) % len(_AUTHORS)], (8 * 3600 + n) % 86400, text]


def tick(n):
    """Tick number n: [instrument, price]; prices wander slowly around their base."""
    which = n % len(INSTRUMENTS)
    name, base = INSTRUMENTS[which]
    drift = 0.004 * math.sin(n / 211.0 + which) + 0.0015 * math.sin(n / 13.0)
    digits = 4 if base < 10 else 2
    return [name, round(base * (1 + drift), digits)]


def batch(k, messages_per_second, ticks_per_second):
    """Batch k of the stream: {"m": [messages], "t": [ticks]}."""
    first_message = _first_index(k, messages_per_second)
    first_tick = _first_index(k, ticks_per_second)
    return {
        "m": [message(first_message + i) for i in range(due(k, messages_per_second))],
        "t": [tick(first_tick + i) for i in range(due(k, ticks_per_second))],
    }


def next_section(path):
    """The section the page moves to after path, round the list."""
    paths = [p for p, _ in SECTIONS]
    return paths[(paths.index(path) + 1) % len(paths)] if path in paths else paths[0]
