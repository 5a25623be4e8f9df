#!/usr/bin/env python3
"""Makes the golden encrypted file from the written rules of the cipher and the file format alone,
without the C++ code: the generator, the password fold (stepping back for bytes 0x80 and above,
checked against a jump ahead), the 6-byte head and the block scrambling by rejection.

Writes, beside this script:
  golden.txt        the plain file, 3 blocks of 4096 bytes and a last block of 1000
  golden.password   the password: its Shift_JIS bytes, no line end
  golden.txt.VLX    the encrypted file

Run it again only to make the files anew; the test compares the programs against what it wrote.
"""

import os

MASK32 = 0xFFFFFFFF
MULTIPLIER = 214013
INCREMENT = 2531011
INVERSE_MULTIPLIER = 3115528533  # 214013 * 3115528533 = 1 (mod 2^32)
CHECK_CONSTANT = b"VL"  # the two letters of docs/format.md
BLOCK = 4096

PLAIN_SIZE = 3 * BLOCK + 1000
PASSWORD = "秘密のpass".encode("cp932")
SECONDS = 37  # the second within the minute at which the job started


class Stream:
    def __init__(self):
        self.state = 0

    def seed(self, value):
        self.state = value & MASK32

    def next(self):
        self.state = (self.state * MULTIPLIER + INCREMENT) & MASK32
        return (self.state >> 16) & 0x7FFF


def draw_of(state):
    return (state >> 16) & 0x7FFF


def step_back(state, k):
    for _ in range(k):
        state = ((state - INCREMENT) * INVERSE_MULTIPLIER) & MASK32
    return state


def jump_ahead(state, n):
    """The affine step composed with itself n times by squaring, applied to state."""
    mul, inc = 1, 0  # the identity
    step_mul, step_inc = MULTIPLIER, INCREMENT
    while n:
        if n & 1:
            mul, inc = (step_mul * mul) & MASK32, (step_mul * inc + step_inc) & MASK32
        step_mul, step_inc = (step_mul * step_mul) & MASK32, (step_mul * step_inc + step_inc) & MASK32
        n >>= 1
    return (mul * state + inc) & MASK32


def draw_count(byte):
    """The byte read as a signed 8-bit number, widened with its sign, taken as unsigned 32-bit."""
    signed = byte - 256 if byte >= 0x80 else byte
    return signed & MASK32


def derive_key_state(stream, start, password):
    s = start
    for byte in password:
        stream.seed(s)
        n = draw_count(byte)
        if n == 0:
            continue
        if n <= 127:
            for _ in range(n):
                last = stream.next()
            s = last
        else:
            # 2^32 - k steps forward land where k steps back land, k = 256 - byte.
            back = step_back(s, 256 - byte)
            assert back == jump_ahead(s, n), "the two ways of taking the run disagree"
            s = draw_of(back)
    stream.seed(s)
    return s


def scramble_block(stream, block):
    n = len(block)
    taken = [False] * n
    out = bytearray(n)
    for i in range(n):
        while True:
            r = stream.next()
            slot = r % n
            if not taken[slot]:
                break
        taken[slot] = True
        out[slot] = block[i] ^ (r & 0xFF)
    return bytes(out)


def plain_text():
    lines = []
    number = 0
    while sum(len(line) for line in lines) < PLAIN_SIZE:
        number += 1
        lines.append(f"{number:04d} 暗号化の確かめ: the quick brown fox jumps over the lazy dog.\n".encode("utf-8"))
    return b"".join(lines)[:PLAIN_SIZE]


def encrypt(plain, password, seconds):
    stream = Stream()
    stream.seed(seconds)
    header_seed = stream.next()
    derive_key_state(stream, header_seed, password)
    k = stream.next() & 0xFF
    head = header_seed.to_bytes(4, "little") + bytes([CHECK_CONSTANT[0] ^ k, CHECK_CONSTANT[1] ^ k])
    body = b"".join(scramble_block(stream, plain[offset:offset + BLOCK]) for offset in range(0, len(plain), BLOCK))
    return head + body


def check_worked_examples():
    """The worked examples of the rules, so that a slip in this script shows before it writes."""
    stream = Stream()
    stream.seed(1)
    assert [stream.next() for _ in range(5)] == [41, 18467, 6334, 26500, 19169]
    stream.seed(1)
    assert scramble_block(stream, b"abcde") == bytes.fromhex("E04841B3DD")
    stream.seed(0x10000)
    assert [stream.next() for _ in range(3)] == [17443, 1584, 32475]
    whole = encrypt(b"abcde", b"", 0)
    assert whole[:4] == bytes.fromhex("26000000") and whole[6:] == bytes.fromhex("D196FFCECA")
    assert whole[4] ^ whole[5] == CHECK_CONSTANT[0] ^ CHECK_CONSTANT[1]


def main():
    check_worked_examples()
    folder = os.path.dirname(os.path.abspath(__file__))
    plain = plain_text()
    assert len(plain) == PLAIN_SIZE and any(byte >= 0x80 for byte in PASSWORD)
    for name, contents in (("golden.txt", plain), ("golden.password", PASSWORD),
                           ("golden.txt.VLX", encrypt(plain, PASSWORD, SECONDS))):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(contents)


if __name__ == "__main__":
    main()
