#!/usr/bin/env python3
"""Clients for the fault runs of velorak-server (bench/server_faults.sh).

  fault_client.py uploads PORT SESSIONS OUT THREADS
      Score uploads on keep-alive connections until the server goes away; every upload the
      server accepted ("stored") is written to OUT as "USERID LEVEL SCORE" lines. Each upload
      names a (player, level) pair no other upload names.
  fault_client.py verify sqlite|postgres WHERE ACCEPTED
      Checks that every accepted upload is in the store; prints the counts.
  fault_client.py probe PORT SESSIONS SECONDS [ranking|uploads OUT]
      Ranking reads (or score uploads, each naming a (player, level) pair of its own; the
      accepted ones written to OUT as for "uploads") for SECONDS, one at a time; prints one line
      per 0.25 s: how many answers had status 1, how many status 0, how many got no answer.
  fault_client.py wait PORT SECONDS
      Waits until /health answers; prints the milliseconds it took."""
import http.client
import json
import subprocess
import sys
import threading
import time

LEVELS = [scene * 1000 + level for scene, count in ((1, 40), (2, 30), (3, 30), (4, 30))
          for level in range(1, count + 1) if not (scene == 1 and level <= 10)]
HEADERS = {"Content-Type": "application/x-www-form-urlencoded"}


def sessions(path):
    with open(path) as lines:
        return [line.split() for line in lines if line.strip()]


def common(player):
    return f"&lang=en&devicetype=2&userid={player[0]}&sessionid={player[1]}&version=1.0"


def uploads(port, sessions_path, out_path, threads):
    players = sessions(sessions_path)
    accepted = []
    lock = threading.Lock()

    def worker(index):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        k = 0
        while True:
            n = index + threads * k
            k += 1
            player = players[n % len(players)]
            level = LEVELS[(n // len(players)) % len(LEVELS)]
            score = f"{45 + (n % 1000) / 100:.6f}"
            try:
                connection.request("POST", "/ranking/upload/levelscore/v1.0",
                                   f"lv={level}&score={score}" + common(player), HEADERS)
                answer = json.loads(connection.getresponse().read())
            except (OSError, http.client.HTTPException, ValueError):
                return
            if answer["RESULT"]["STATUS"] == 1 and answer["RESULT"]["MSG"] == "stored":
                with lock:
                    accepted.append((player[0], level, score))

    workers = [threading.Thread(target=worker, args=(i,)) for i in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    with open(out_path, "w") as out:
        for uid, level, score in accepted:
            out.write(f"{uid} {level} {score}\n")
    print(f"accepted {len(accepted)}")


def verify(kind, where, accepted_path):
    with open(accepted_path) as lines:
        accepted = [line.split() for line in lines if line.strip()]
    query = "SELECT user_id, level, micros FROM scores"
    if kind == "sqlite":
        import sqlite3
        rows = sqlite3.connect(where).execute(query).fetchall()
    else:
        text = subprocess.run(["psql", "-tA", "-F", " ", "-c", query, where], capture_output=True,
                              text=True, check=True).stdout
        rows = [tuple(int(v) for v in line.split()) for line in text.splitlines() if line]
    kept = {(int(u), int(l)): int(m) for u, l, m in rows}
    missing = [a for a in accepted
               if kept.get((int(a[0]), int(a[1]))) != round(float(a[2]) * 1_000_000)]
    print(f"accepted {len(accepted)} found {len(accepted) - len(missing)} missing {len(missing)}")
    sys.exit(1 if missing else 0)


def probe(port, sessions_path, seconds, kind="ranking", out_path=None):
    players = sessions(sessions_path)
    accepted = []
    start = time.time()
    bucket, ok, refused, lost = 0, 0, 0, 0
    i = 0
    connection = None
    while time.time() - start < seconds:
        now_bucket = int((time.time() - start) / 0.25)
        if now_bucket != bucket:
            print(f"t={bucket * 0.25:5.2f}s ok={ok} status0={refused} no-answer={lost}", flush=True)
            bucket, ok, refused, lost = now_bucket, 0, 0, 0
        player = players[i % len(players)]
        i += 1
        try:
            if connection is None:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=3)
            if kind == "uploads":
                level = LEVELS[(i // len(players)) % len(LEVELS)]
                score = f"{45 + (i % 1000) / 100:.6f}"
                connection.request("POST", "/ranking/upload/levelscore/v1.0",
                                   f"lv={level}&score={score}" + common(player), HEADERS)
            else:
                connection.request("POST", "/ranking/level/friend/v1.0",
                                   "lv=1001&page=0" + common(player), HEADERS)
            answer = json.loads(connection.getresponse().read())
            if answer["RESULT"]["STATUS"] == 1:
                ok += 1
                if kind == "uploads" and answer["RESULT"]["MSG"] == "stored":
                    accepted.append((player[0], level, score))
            else:
                refused += 1
        except (OSError, http.client.HTTPException, ValueError):
            lost += 1
            connection = None
            time.sleep(0.01)
    print(f"t={bucket * 0.25:5.2f}s ok={ok} status0={refused} no-answer={lost}")
    if out_path:
        with open(out_path, "w") as out:
            for uid, level, score in accepted:
                out.write(f"{uid} {level} {score}\n")


def wait(port, seconds):
    start = time.time()
    while time.time() - start < seconds:
        try:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=1)
            connection.request("GET", "/health")
            if connection.getresponse().status == 200:
                print(f"{(time.time() - start) * 1000:.0f}")
                return
        except OSError:
            pass
        time.sleep(0.005)
    print("never")
    sys.exit(1)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "uploads":
        uploads(int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5]))
    elif command == "verify":
        verify(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "probe":
        probe(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), *sys.argv[5:7])
    elif command == "wait":
        wait(int(sys.argv[2]), float(sys.argv[3]))
    else:
        sys.exit(__doc__)
