#!/usr/bin/env python3
"""Seeds a velorak-server store for load runs: N players with live sessions, each befriended
with the 10 players on either side of them (by id, wrapping), and best times on the levels the
ranking reads ask for. Writes "USERID SESSIONID" lines for the load script.

  seed.py sqlite PATH SESSIONS_FILE [PLAYERS]
  seed.py postgres URL SESSIONS_FILE [PLAYERS]      (runs psql)

The server must have started once on the store (it creates the schema)."""
import hashlib
import random
import secrets
import subprocess
import sys
import time

FRIENDS_EACH_SIDE = 10
RANKED_LEVELS = list(range(1001, 1011))


def rows(players):
    now = int(time.time())
    rng = random.Random(15)
    sessions = []
    users, session_rows, friends, scores = [], [], [], []
    for uid in range(1, players + 1):
        session = secrets.token_hex(16)
        sessions.append((uid, session))
        users.append((uid, f"load-{uid}", f"Player {uid}", now, now))
        session_rows.append((uid, hashlib.sha256(session.encode()).hexdigest(), now))
        for offset in range(1, FRIENDS_EACH_SIDE + 1):
            friends.append((uid, (uid - 1 + offset) % players + 1, now))
            friends.append((uid, (uid - 1 - offset) % players + 1, now))
        for level in RANKED_LEVELS:
            scores.append((uid, level, rng.randint(15_000_000, 60_000_000), now))
    return sessions, users, session_rows, friends, scores


def main():
    kind, where, sessions_path = sys.argv[1:4]
    players = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    sessions, users, session_rows, friends, scores = rows(players)
    statements = [
        ("INSERT INTO users (id, device_id, nick, created_at, last_login) VALUES (?, ?, ?, ?, ?)", users),
        ("INSERT INTO sessions (user_id, token_hash, last_seen) VALUES (?, ?, ?)", session_rows),
        ("INSERT INTO friends (user_id, friend_id, since) VALUES (?, ?, ?) ON CONFLICT DO NOTHING", friends),
        ("INSERT INTO scores (user_id, level, micros, updated_at) VALUES (?, ?, ?, ?)", scores),
    ]
    if kind == "sqlite":
        import sqlite3
        db = sqlite3.connect(where, timeout=30)
        with db:
            for sql, values in statements:
                db.executemany(sql, values)
        db.execute("ANALYZE")
        db.close()
    elif kind == "postgres":
        # COPY is the fast path; friends may repeat for tiny player counts, so they go through
        # a staging table.
        script = ["BEGIN;"]
        for table, columns, values in (
            ("users", "id, device_id, nick, created_at, last_login", users),
            ("sessions", "user_id, token_hash, last_seen", session_rows),
            ("scores", "user_id, level, micros, updated_at", scores),
        ):
            script.append(f"COPY {table} ({columns}) FROM STDIN;")
            script.extend("\t".join(str(v) for v in row) for row in values)
            script.append("\\.")
        script.append("CREATE TEMP TABLE seed_friends (user_id BIGINT, friend_id BIGINT, since BIGINT);")
        script.append("COPY seed_friends FROM STDIN;")
        script.extend("\t".join(str(v) for v in row) for row in friends)
        script.append("\\.")
        script.append("INSERT INTO friends SELECT DISTINCT user_id, friend_id, since FROM seed_friends "
                      "ON CONFLICT DO NOTHING;")
        script.append("SELECT setval(pg_get_serial_sequence('users', 'id'), (SELECT MAX(id) FROM users));")
        script.append("COMMIT;")
        # VACUUM marks the pages all-visible, as autovacuum does on a live store: index-only
        # scans of the friend lists then skip the table.
        script.append("VACUUM ANALYZE;")
        subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", where], input="\n".join(script) + "\n",
                       text=True, check=True, stdout=subprocess.DEVNULL)
    else:
        sys.exit("seed.py: store must be sqlite or postgres")
    with open(sessions_path, "w") as out:
        for uid, session in sessions:
            out.write(f"{uid} {session}\n")


if __name__ == "__main__":
    main()
