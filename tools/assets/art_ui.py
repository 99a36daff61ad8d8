"""Menus, dialogs, HUD and pop-up pictures. Pictures that carry words are written once per
language ("", "-zh", "-ja") from the WORDS table below."""

import math

from art_ride import SCENES, bike_space, whole_bike
from artkit import (GOLD, GOLD_DARK, INK, PANEL_EDGE, WHITE, button_face, circle, doc, ellipse,
                    group, heart_path, label, lin_grad, line, panel, path, poly, rad_grad, rect,
                    star_points, uid)

LANGS = ("en", "zh", "ja")

WORDS = {
    "stop": ("STOP", "停止", "ストップ"),
    "brake": ("BRAKE", "刹车", "ブレーキ"),
    "throttle": ("ACCELERATE", "加速", "アクセル"),
    "tilt": ("Tilt the device to lean", "倾斜设备来控制车身", "端末を傾けて車体を傾ける"),
    "touch_left": ("Touch the left half", "按住屏幕左半边", "画面の左半分をタッチ"),
    "touch_right": ("Touch the right half", "按住屏幕右半边", "画面の右半分をタッチ"),
    "continue": ("Touch the screen to continue", "触摸屏幕继续", "画面をタッチして続ける"),
    "youwin": ("YOU WIN!", "过关啦！", "クリア！"),
    "youlose": ("TRY AGAIN", "挑战失败", "ざんねん…"),
    "level": ("LEVEL", "关卡", "レベル"),
    "time": ("TIME", "用时", "タイム"),
    "best": ("BEST", "最佳", "ベスト"),
    "record": ("NEW RECORD!", "新纪录！", "新記録！"),
    "change_rider": ("Change rider", "更换车手", "ライダー変更"),
    "change_bike": ("Change bike", "更换摩托", "バイク変更"),
    "skip": ("SKIP", "跳过", "スキップ"),
    "yes": ("YES", "是", "はい"),
    "no": ("NO", "否", "いいえ"),
    "close": ("CLOSE", "关闭", "閉じる"),
    "replay": ("REPLAY", "重播", "もう一度"),
    "watch_q": ("Watch how this level|is ridden?", "观看本关的|通关录像？", "この面の|お手本を見る？"),
    "again_q": ("The replay is over.|Watch it again?", "录像播放完毕，|再看一遍？", "再生が終わりました。|もう一度見る？"),
    "resume": ("RESUME", "继续", "つづける"),
    "restart": ("RESTART", "重新开始", "やり直す"),
    "levels": ("LEVELS", "选择关卡", "レベル選択"),
    "lobby": ("LOBBY", "返回大厅", "ロビーへ"),
    "loading": ("LOADING", "加载中", "ロード中"),
    "select_stage": ("SELECT STAGE", "选择场景", "ステージ選択"),
    "stage": ("STAGE", "场景", "ステージ"),
    "select_level": ("SELECT LEVEL", "选择关卡", "レベル選択"),
    "get_lives": ("GET LIVES", "获取生命", "ライフをもらう"),
    "no_lives": ("NO MORE LIVES", "生命用完了", "ライフがありません"),
    "accept_lives": ("ACCEPT LIVES", "接受生命", "ライフを受け取る"),
    "send_lives": ("SEND LIVES", "赠送生命", "ライフを送る"),
    "ok": ("OK", "确定", "OK"),
    "cancel": ("CANCEL", "取消", "キャンセル"),
    "quit": ("QUIT", "退出", "終了"),
    "locked": ("This stage is locked.", "该场景尚未解锁。", "このステージはロック中です。"),
    "clear_prev": ("Clear the previous stage", "请先通关上一个场景", "前のステージをクリアしよう"),
    "settings": ("SETTINGS", "设置", "設定"),
    "music": ("Music", "音乐", "音楽"),
    "sound": ("Sound", "音效", "効果音"),
    "contact": ("CONTACT US", "联系我们", "お問い合わせ"),
}


def word(key, lang):
    return WORDS[key][LANGS.index(lang)]


# ---------------------------------------------------------------- icons (centred at cx, cy)

def icon_home(cx, cy, s, fill=WHITE):
    return poly([(cx, cy - s), (cx + s, cy - 0.05 * s), (cx + 0.65 * s, cy - 0.05 * s),
                 (cx + 0.65 * s, cy + 0.8 * s), (cx + 0.2 * s, cy + 0.8 * s),
                 (cx + 0.2 * s, cy + 0.3 * s), (cx - 0.2 * s, cy + 0.3 * s),
                 (cx - 0.2 * s, cy + 0.8 * s), (cx - 0.65 * s, cy + 0.8 * s),
                 (cx - 0.65 * s, cy - 0.05 * s), (cx - s, cy - 0.05 * s)], fill, INK, 2)


def icon_list(cx, cy, s, fill=WHITE):
    out = ""
    for k in (-0.6, 0, 0.6):
        out += rect(cx - s * 0.9, cy + k * s - s * 0.2, s * 0.4, s * 0.4, fill, 2, INK, 1.5)
        out += rect(cx - s * 0.35, cy + k * s - s * 0.2, s * 1.25, s * 0.4, fill, 2, INK, 1.5)
    return out


def icon_retry(cx, cy, s, fill=WHITE):
    r = s * 0.75
    d = ("M%g,%g A%g,%g 0 1 1 %g,%g" % (cx + r * math.cos(math.radians(-60)),
                                        cy + r * math.sin(math.radians(-60)), r, r,
                                        cx + r * math.cos(math.radians(200)),
                                        cy + r * math.sin(math.radians(200))))
    out = path(d, "none", INK, s * 0.5)
    out += path(d, "none", fill, s * 0.28)
    ax, ay = cx + r * math.cos(math.radians(-60)), cy + r * math.sin(math.radians(-60))
    out += poly([(ax - s * 0.45, ay - s * 0.25), (ax + s * 0.35, ay - s * 0.35),
                 (ax + 0.05 * s, ay + s * 0.45)], fill, INK, 1.5)
    return out


def icon_play(cx, cy, s, fill=WHITE):
    return poly([(cx - s * 0.6, cy - s * 0.8), (cx + s * 0.8, cy), (cx - s * 0.6, cy + s * 0.8)],
                fill, INK, 2)


def icon_next(cx, cy, s, fill=WHITE):
    out = poly([(cx - s * 0.8, cy - s * 0.75), (cx + s * 0.4, cy), (cx - s * 0.8, cy + s * 0.75)],
               fill, INK, 2)
    out += rect(cx + s * 0.45, cy - s * 0.75, s * 0.35, s * 1.5, fill, 1.5, INK, 2)
    return out


def icon_skip(cx, cy, s, fill=WHITE):
    out = poly([(cx - s, cy - s * 0.7), (cx, cy), (cx - s, cy + s * 0.7)], fill, INK, 2)
    out += poly([(cx - s * 0.1, cy - s * 0.7), (cx + s * 0.9, cy), (cx - s * 0.1, cy + s * 0.7)],
                fill, INK, 2)
    return out


def icon_pause(cx, cy, s, fill=WHITE):
    return (rect(cx - s * 0.7, cy - s * 0.8, s * 0.5, s * 1.6, fill, 2, INK, 2)
            + rect(cx + s * 0.2, cy - s * 0.8, s * 0.5, s * 1.6, fill, 2, INK, 2))


def icon_film(cx, cy, s, fill=WHITE):
    out = rect(cx - s, cy - s * 0.65, s * 1.45, s * 1.3, fill, 3, INK, 2)
    out += poly([(cx + s * 0.5, cy - s * 0.15), (cx + s, cy - s * 0.5), (cx + s, cy + s * 0.5),
                 (cx + s * 0.5, cy + s * 0.15)], fill, INK, 2)
    out += poly([(cx - s * 0.5, cy - s * 0.35), (cx + s * 0.05, cy), (cx - s * 0.5, cy + s * 0.35)],
                "#e8412f")
    return out


def icon_cross(cx, cy, s, fill=WHITE):
    d = "M%g,%g L%g,%g M%g,%g L%g,%g" % (cx - s, cy - s, cx + s, cy + s, cx + s, cy - s, cx - s,
                                         cy + s)
    return path(d, "none", INK, s * 0.85) + path(d, "none", fill, s * 0.5)


def icon_check(cx, cy, s, fill="#5fe04a"):
    d = "M%g,%g L%g,%g L%g,%g" % (cx - s, cy, cx - s * 0.3, cy + s * 0.7, cx + s, cy - s * 0.7)
    return path(d, "none", INK, s * 0.75) + path(d, "none", fill, s * 0.42)


def icon_arrow(cx, cy, s, right=True, fill=WHITE):
    k = 1 if right else -1
    return poly([(cx - k * s * 0.5, cy - s), (cx + k * s * 0.6, cy), (cx - k * s * 0.5, cy + s),
                 (cx - k * s * 0.5, cy + s * 0.45), (cx, cy), (cx - k * s * 0.5, cy - s * 0.45)],
                fill, INK, 2)


def icon_heart(cx, cy, s, fill="#ff4f6a"):
    out = path(heart_path(cx, cy, s), fill, INK, max(1.2, s * 0.16))
    out += ellipse(cx - s * 0.45, cy - s * 0.35, s * 0.22, s * 0.14, WHITE, opacity=0.7)
    return out


def icon_lock(cx, cy, s):
    out = path("M%g,%g L%g,%g A%g,%g 0 0 1 %g,%g L%g,%g"
               % (cx - s * 0.5, cy, cx - s * 0.5, cy - s * 0.45, s * 0.5, s * 0.5, cx + s * 0.5,
                  cy - s * 0.45, cx + s * 0.5, cy), "none", INK, s * 0.36)
    out += path("M%g,%g L%g,%g A%g,%g 0 0 1 %g,%g L%g,%g"
                % (cx - s * 0.5, cy, cx - s * 0.5, cy - s * 0.45, s * 0.5, s * 0.5, cx + s * 0.5,
                   cy - s * 0.45, cx + s * 0.5, cy), "none", "#c9ced8", s * 0.18)
    out += rect(cx - s * 0.8, cy - s * 0.1, s * 1.6, s * 1.15, GOLD, s * 0.18, INK, 2)
    out += rect(cx - s * 0.7, cy, s * 1.4, s * 0.3, WHITE, s * 0.1, opacity=0.4)
    out += circle(cx, cy + s * 0.4, s * 0.16, INK)
    out += rect(cx - s * 0.06, cy + s * 0.4, s * 0.12, s * 0.35, INK)
    return out


def icon_star(cx, cy, s, fill=GOLD, stroke=INK):
    out = poly(star_points(cx, cy, s, s * 0.48), fill, stroke, max(1.2, s * 0.12))
    if fill == GOLD:
        out += poly(star_points(cx - s * 0.12, cy - s * 0.15, s * 0.45, s * 0.2), WHITE,
                    None, opacity=0.45)
    return out


def icon_gear(cx, cy, s, fill=WHITE):
    pts = []
    for i in range(16):
        r = s if i % 2 == 0 else s * 0.72
        a0 = math.radians(i * 22.5 - 6)
        a1 = math.radians(i * 22.5 + 6)
        pts += [(cx + r * math.cos(a0), cy + r * math.sin(a0)),
                (cx + r * math.cos(a1), cy + r * math.sin(a1))]
    return poly(pts, fill, INK, 2) + circle(cx, cy, s * 0.32, "#5b606e", INK, 2)


def icon_envelope(cx, cy, s, fill=WHITE):
    out = rect(cx - s, cy - s * 0.65, s * 2, s * 1.3, fill, 3, INK, 2)
    out += path("M%g,%g L%g,%g L%g,%g" % (cx - s, cy - s * 0.6, cx, cy + s * 0.1, cx + s,
                                         cy - s * 0.6), "none", INK, 2)
    return out


def icon_people(cx, cy, s, fill=WHITE):
    # Small icons read better as plain silhouettes; the outline would fill them in.
    ink, sw = (INK, 1.6) if s > 10 else (None, 0)
    out = circle(cx + s * 0.45, cy - s * 0.35, s * 0.32, fill, ink, sw)
    out += path("M%g,%g Q%g,%g %g,%g Z" % (cx - s * 0.05, cy + s * 0.75, cx + s * 0.45, cy - s * 0.2,
                                          cx + s * 0.95, cy + s * 0.75), fill, ink, sw)
    out += circle(cx - s * 0.3, cy - s * 0.25, s * 0.4, fill, ink, sw)
    out += path("M%g,%g Q%g,%g %g,%g Z" % (cx - s * 0.95, cy + s * 0.85, cx - s * 0.3, cy - s * 0.1,
                                          cx + s * 0.35, cy + s * 0.85), fill, ink, sw)
    return out


def icon_chat(cx, cy, s, fill="#3fcf4a"):
    out = ellipse(cx - s * 0.15, cy - s * 0.1, s * 0.8, s * 0.62, fill, INK, 1.6)
    out += poly([(cx - s * 0.6, cy + s * 0.35), (cx - s * 0.75, cy + s * 0.8), (cx - s * 0.2,
                                                                               cy + s * 0.45)],
                fill, INK, 1.2)
    out += ellipse(cx + s * 0.45, cy + s * 0.3, s * 0.55, s * 0.45, WHITE, INK, 1.6)
    for dx in (-0.45, -0.1):
        out += circle(cx + dx * s, cy - s * 0.2, s * 0.09, INK)
    return out


def icon_helmet(cx, cy, s, colour="#e8412f"):
    out = path("M%g,%g A%g,%g 0 0 1 %g,%g L%g,%g Z"
               % (cx - s, cy + s * 0.5, s, s * 1.05, cx + s, cy + s * 0.2, cx + s * 0.2, cy + s * 0.5),
               colour, INK, 2)
    out += path("M%g,%g Q%g,%g %g,%g L%g,%g Z" % (cx + s * 0.05, cy - s * 0.25, cx + s * 0.9,
                                                 cy - s * 0.4, cx + s * 0.95, cy + s * 0.15,
                                                 cx + s * 0.1, cy + s * 0.15),
                "#2a3550", INK, 1.5)
    out += path("M%g,%g Q%g,%g %g,%g" % (cx - s * 0.7, cy - s * 0.4, cx - s * 0.3, cy - s * 0.85,
                                        cx + s * 0.2, cy - s * 0.85), "none", WHITE, 2,
                opacity=0.6)
    return out


def icon_note(cx, cy, s, fill=WHITE):
    out = path("M%g,%g L%g,%g L%g,%g L%g,%g" % (cx - s * 0.3, cy + s * 0.6, cx - s * 0.3, cy - s * 0.8,
                                              cx + s * 0.7, cy - s, cx + s * 0.7, cy + s * 0.4),
               "none", INK, s * 0.3)
    out += ellipse(cx - s * 0.55, cy + s * 0.65, s * 0.35, s * 0.26, fill, INK, 1.5)
    out += ellipse(cx + s * 0.45, cy + s * 0.45, s * 0.35, s * 0.26, fill, INK, 1.5)
    return out


def icon_speaker(cx, cy, s, fill=WHITE):
    out = poly([(cx - s, cy - s * 0.3), (cx - s * 0.5, cy - s * 0.3), (cx, cy - s * 0.8),
                (cx, cy + s * 0.8), (cx - s * 0.5, cy + s * 0.3), (cx - s, cy + s * 0.3)],
               fill, INK, 1.8)
    for r in (0.45, 0.85):
        out += path("M%g,%g A%g,%g 0 0 1 %g,%g" % (cx + s * 0.15, cy - s * r, s * r, s * r,
                                                  cx + s * 0.15, cy + s * r), "none", fill, 2.2)
    return out


# ---------------------------------------------------------------- pictures

def button(w, h, colour, pressed=False, icon=None, text=None, text_size=None, disabled=False,
           icon_x=None, text_x=None):
    defs, body, mid = button_face(w, h, colour, pressed, disabled)
    inner = ""
    if icon:
        ix = icon_x if icon_x is not None else w / 2.0
        inner += icon(ix, mid, min(h, w) * 0.27)
    if text:
        size = text_size or h * 0.42
        tx = text_x if text_x is not None else w / 2.0
        room = w - 16 - (abs(tx - w / 2.0) * 2)
        inner += label(text, tx, mid, size, max_width=room)
    body += inner
    return doc(w, h, body, defs)


def word_picture(text, w, h, size, fill=WHITE, stroke=INK, anchor="middle", italic=False,
                 banner=None):
    body = ""
    defs = ""
    if banner:
        gid = uid("bn")
        defs = lin_grad(gid, banner[0], banner[1])
        body += rect(2, 4, w - 4, h - 6, INK, h * 0.3, opacity=0.4)
        body += rect(2, 2, w - 4, h - 6, "url(#%s)" % gid, h * 0.3, INK, 2)
    lines = text.split("|")
    x = {"middle": w / 2.0, "start": 4, "end": w - 4}[anchor]
    step = size * 1.25
    y0 = h / 2.0 - step * (len(lines) - 1) / 2.0 - (2 if banner else 0)
    for i, ln in enumerate(lines):
        body += label(ln, x, y0 + i * step, size, fill, stroke, anchor=anchor, max_width=w - 8,
                      italic=italic)
    return doc(w, h, body, defs)


def title_picture(text, w=240, h=44):
    """A golden ribbon title."""
    gid = uid("tt")
    defs = lin_grad(gid, "#ffe27a", "#f0a020")
    body = poly([(0, 10), (18, 10), (18, h - 6), (0, h - 6), (8, (h + 4) / 2.0)], "#c9741a", INK, 2)
    body += poly([(w, 10), (w - 18, 10), (w - 18, h - 6), (w, h - 6), (w - 8, (h + 4) / 2.0)],
                 "#c9741a", INK, 2)
    body += rect(12, 2, w - 24, h - 8, "url(#%s)" % gid, 8, INK, 2.5)
    body += rect(16, 5, w - 32, (h - 8) * 0.35, WHITE, 5, opacity=0.35)
    body += label(text, w / 2.0, (h - 8) / 2.0 + 2, h * 0.46, WHITE, INK, max_width=w - 44)
    return doc(w, h, body, defs)


def panel_picture(w, h, **kw):
    defs, body = panel(w, h, **kw)
    return doc(w, h, body, defs)


def glow_picture(w, h, colour="#fff6b0"):
    gid = uid("gl")
    defs = rad_grad(gid, colour, colour, 0.5, 0.5, 0.5, 0.85, 0.0)
    return doc(w, h, ellipse(w / 2.0, h / 2.0, w / 2.0, h / 2.0, "url(#%s)" % gid), defs)


def scene_thumb(scene, locked=False, w=120, h=120):
    c = SCENES[scene]
    gid = uid("th")
    defs = lin_grad(gid, c["sky1"], c["sky2"])
    clip = uid("cl")
    defs += '<clipPath id="%s"><rect x="4" y="4" width="%d" height="%d" rx="12"/></clipPath>\n' % (
        clip, w - 8, h - 8)
    inner = rect(0, 0, w, h, "url(#%s)" % gid)
    inner += path("M0,%g Q%g,%g %g,%g T%g,%g L%g,%g L0,%g Z" % (
        h * 0.62, w * 0.25, h * 0.35, w * 0.5, h * 0.55, w, h * 0.45, w, h, h), c["far2"])
    inner += path("M0,%g Q%g,%g %g,%g T%g,%g L%g,%g L0,%g Z" % (
        h * 0.78, w * 0.3, h * 0.6, w * 0.6, h * 0.72, w, h * 0.66, w, h, h), c["near"])
    inner += rect(0, h * 0.82, w, h * 0.18, c["ground"])
    inner += rect(0, h * 0.8, w, h * 0.05, c["grass"])
    inner += bike_space(whole_bike(1 + scene * 2), -70, 108, 0.8)
    if scene == 3:
        inner += circle(w * 0.8, h * 0.2, 8, "#fff6d6")
    else:
        inner += circle(w * 0.2, h * 0.2, 9, "#fff6b0")
    body = group(inner, clip=clip)
    if locked:
        body += rect(4, 4, w - 8, h - 8, "#2a2d38", 12, opacity=0.62)
    body += rect(4, 4, w - 8, h - 8, "none", 12, INK, 3)
    return doc(w, h, body, defs)


def unknown_thumb(w=120, h=120):
    body = rect(4, 4, w - 8, h - 8, "#5b606e", 12, INK, 3)
    body += rect(10, 10, w - 20, h - 20, "none", 8, "#8c93a3", 2, extra='stroke-dasharray="6 5"')
    body += label("?", w / 2.0, h / 2.0, 56, "#c9ced8", INK)
    return doc(w, h, body)


def star_picture(size, filled=True):
    if filled:
        return doc(size, size, icon_star(size / 2.0, size / 2.0 + size * 0.04, size * 0.46))
    return doc(size, size, icon_star(size / 2.0, size / 2.0 + size * 0.04, size * 0.46,
                                     "#3a3f55", INK) +
               poly(star_points(size / 2.0, size / 2.0 + size * 0.04, size * 0.3, size * 0.14),
                    "#2a2d3e", None))


def level_button(w, h, special, locked):
    top, bottom = (("#ffb35a", "#e0701c") if special else ("#6fd0ff", "#2a78d0"))
    if locked:
        top, bottom = "#9aa1b0", "#5b606e"
    gid = uid("lv")
    defs = lin_grad(gid, top, bottom)
    body = rect(2, 4, w - 4, h - 5, INK, 12, opacity=0.45)
    body += rect(1.5, 1.5, w - 3, h - 5, "url(#%s)" % gid, 12, INK, 2.5)
    body += rect(5, 4, w - 10, (h - 5) * 0.4, WHITE, 8, opacity=0.3)
    if special:
        body += poly(star_points(w - 11, 11, 6, 2.8), GOLD, INK, 1)
    if locked:
        body += icon_lock(w / 2.0, h / 2.0 - 3, 12)
    return doc(w, h, body, defs)


def hud_round_button(kind, pressed):
    w = h = 44
    colour = {"pause": "orange", "video": "blue"}[kind]
    defs, body, mid = button_face(w, h, colour, pressed, rx=20)
    body += (icon_pause if kind == "pause" else icon_film)(w / 2.0, mid, 11)
    return doc(w, h, body, defs)


def tries_icon():
    return doc(32, 32, icon_helmet(15, 17, 12))


def letterbox_bar():
    gid = uid("lb")
    defs = lin_grad(gid, "#000000", "#000000", 0, 0, 0, 1, ((0.8, "#000000"),))
    body = rect(0, 0, 512, 32, "url(#%s)" % gid)
    body += rect(0, 0, 512, 2, "#ffcf3a", opacity=0.8)
    return doc(512, 32, body, defs)


def operate_hint(lang):
    w, h = 480, 320
    body = ""
    # Left: brake; right: throttle; middle bottom: tilt.
    for side in (0, 1):
        x0 = 20 + side * 240
        colour = ("#ff7a6a", "#c7332b") if side == 0 else ("#7ee04f", "#2f9a2c")
        gid = uid("oh")
        body += '<defs>%s</defs>' % lin_grad(gid, colour[0], colour[1])
        body += rect(x0, 40, 200, 170, "#10131f", 18, WHITE, 3, opacity=0.85)
        body += label(word("brake" if side == 0 else "throttle", lang), x0 + 100, 70, 26,
                      colour[0], INK, max_width=180)
        # A hand tapping.
        hx, hy = x0 + 100, 140
        body += circle(hx, hy - 18, 22, "url(#%s)" % gid, opacity=0.35)
        body += circle(hx, hy - 18, 12, "url(#%s)" % gid, INK, 2)
        body += path("M%g,%g L%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z"
                     % (hx - 6, hy + 40, hx - 6, hy - 18, hx, hy - 26, hx + 6, hy - 18,
                        hx + 6, hy + 4, hx + 26, hy + 4, hx + 22, hy + 40), "#f2c39b", INK, 2.5)
        body += label(word("touch_left" if side == 0 else "touch_right", lang), x0 + 100, 196,
                      15, WHITE, INK, max_width=186)
    # Tilt.
    body += rect(90, 222, 300, 58, "#10131f", 16, WHITE, 3, opacity=0.85)
    body += group(rect(-14, -24, 28, 48, "#2b2f40", 5, WHITE, 2.5) + circle(0, 18, 2.5, WHITE),
                  "translate(130,251) rotate(-25)")
    body += path("M108,233 A28,28 0 0 0 108,269", "none", GOLD, 3)
    body += path("M152,233 A28,28 0 0 1 152,269", "none", GOLD, 3)
    body += label(word("tilt", lang), 270, 251, 17, WHITE, INK, max_width=200)
    return doc(w, h, body)


def result_plaque(lang):
    w, h = 160, 40
    gid = uid("pl")
    defs = lin_grad(gid, "#5b6fa8", "#33406e")
    body = rect(2, 4, w - 4, h - 5, INK, 12, opacity=0.45)
    body += rect(1.5, 1.5, w - 3, h - 5, "url(#%s)" % gid, 12, GOLD, 2.5)
    body += label(word("level", lang), 52, 18, 17, GOLD, INK, max_width=80)
    return doc(w, h, body, defs)


def record_badge(lang):
    w, h = 100, 44
    body = group(rect(4, 8, w - 8, h - 16, "#e8412f", 8, WHITE, 3)
                 + label(word("record", lang), w / 2.0, h / 2.0, 14, WHITE, INK, max_width=w - 16),
                 "rotate(-8 %g %g)" % (w / 2.0, h / 2.0))
    return doc(w, h, body)


def frame_button(w, h, pressed, kind):
    """The result pop-up's rider and bike buttons: a window for the picture and a swap arrow."""
    defs, body, mid = button_face(w, h, "purple", pressed)
    win_w = 62 if kind == "rider" else 108
    cx = w / 2.0 + (-10 if kind == "rider" else -11)
    body += rect(cx - win_w / 2.0, mid - (h - 16) / 2.0, win_w, h - 18, "#1c2140", 8, INK, 1.5,
                 opacity=0.75)
    ax = w - 12
    body += path("M%g,%g A7,7 0 1 1 %g,%g" % (ax - 6, mid - 3, ax + 5, mid + 4), "none", WHITE, 2.5)
    body += poly([(ax + 1, mid + 1), (ax + 8, mid + 1), (ax + 6, mid + 8)], WHITE)
    return doc(w, h, body, defs)


def time_dot():
    return doc(5, 5, circle(2.5, 2.5, 2.1, WHITE, INK, 0.8))


def collect(add, add_loc):
    # ------------------------------------------------------------------ HUD and race pop-ups
    add("iui/chance.png", tries_icon())
    add("iui/bf_hb.png", letterbox_bar())
    for p in (1, 2):
        pressed = p == 2
        add("iui/zt_%d.png" % p, hud_round_button("pause", pressed))
        add("iui/video%d.png" % p, hud_round_button("video", pressed))
        add_loc("iui/stop_%d.png" % p,
                lambda lang, pressed=pressed: button(96, 40, "red", pressed, text=word("stop", lang),
                                                     text_size=17))
        add("iui/dat_%d.png" % p, button(64, 44, "blue", pressed, icon_home))
        add("iui/ls_%d.png" % p, button(64, 44, "blue", pressed, icon_list))
        add("iui/replay_%d.png" % p, button(64, 44, "orange", pressed, icon_retry))
        add("iui/next_%d.png" % p, button(64, 44, "green", pressed, icon_next))
        add("skip/skip_%d.png" % p, button(64, 44, "purple", pressed, icon_skip, icon_x=32))
        add("iui/tx_%d.png" % p, frame_button(96, 70, pressed, "rider"))
        add("iui/mt_%d.png" % p, frame_button(148, 74, pressed, "bike"))
        for key, name, colour, icon in (("resume", "r", "green", icon_play),
                                        ("restart", "r1", "orange", icon_retry),
                                        ("levels", "l", "blue", icon_list),
                                        ("lobby", "b", "blue", icon_home)):
            add_loc("iui/%s_%d.png" % (name, p),
                    lambda lang, key=key, colour=colour, icon=icon, pressed=pressed: button(
                        190, 46, colour, pressed, icon, word(key, lang), 19, icon_x=30,
                        text_x=108))
        for key, name, colour in (("yes", "help_yes", "green"), ("no", "help_no", "red"),
                                  ("close", "help_close", "red"),
                                  ("replay", "help_replay", "green")):
            add_loc("iui/%s_%d.png" % (name, p),
                    lambda lang, key=key, colour=colour, pressed=pressed: button(
                        100, 40, colour, pressed, text=word(key, lang), text_size=17))
        add_loc("skip/ok_%d.png" % p,
                lambda lang, pressed=pressed: button(110, 40, "green", pressed,
                                                     text=word("ok", lang), text_size=18))
        add_loc("pop/ok_%d.png" % p,
                lambda lang, pressed=pressed: button(110, 40, "green", pressed,
                                                     text=word("ok", lang), text_size=18))
        add_loc("pop/cancel_%d.png" % p,
                lambda lang, pressed=pressed: button(110, 40, "red", pressed,
                                                     text=word("cancel", lang), text_size=18))
        add_loc("pop/quit_%d.png" % p,
                lambda lang, pressed=pressed: button(110, 40, "red", pressed,
                                                     text=word("quit", lang), text_size=18))
        add_loc("lobby/sz_an_%d.png" % p,
                lambda lang, pressed=pressed: button(170, 40, "teal", pressed, icon_envelope,
                                                     word("contact", lang), 14, icon_x=24,
                                                     text_x=100))
    add_loc("iui/operate_hint.png", operate_hint)
    add("iui/help_db.png", panel_picture(300, 160))
    add("iui/pause_db.png", panel_picture(240, 250))
    add("iui/cjm_db.png", panel_picture(340, 300))
    add("iui/tb.png", doc(56, 56, circle(28, 28, 25, "#1c2140", GOLD, 2.5) + icon_film(29, 28, 14)))
    add_loc("iui/nr_1.png", lambda lang: word_picture(word("watch_q", lang), 170, 56, 16))
    add_loc("iui/nr_2.png", lambda lang: word_picture(word("again_q", lang), 170, 56, 16))
    add_loc("iui/youwin.png", lambda lang: word_picture(word("youwin", lang), 240, 50, 32, GOLD))
    add_loc("iui/youlose.png", lambda lang: word_picture(word("youlose", lang), 240, 50, 30,
                                                         "#c9d6ff"))
    add_loc("iui/level.png", result_plaque)
    add("iui/star_slot.png", star_picture(40, False))
    add("iui/star.png", star_picture(40, True))
    add("iui/point.png", time_dot())
    add_loc("iui/ys.png", lambda lang: word_picture(word("time", lang) + ":", 100, 28, 18,
                                                    WHITE, anchor="start"))
    add_loc("iui/hs.png", lambda lang: word_picture(word("best", lang) + ":", 100, 28, 18, GOLD,
                                                    anchor="start"))
    add_loc("iui/bs.png", record_badge)
    add_loc("iui/ghjs.png", lambda lang: word_picture(word("change_rider", lang), 120, 22, 14))
    add_loc("iui/ghmt.png", lambda lang: word_picture(word("change_bike", lang), 120, 22, 14))
    add_loc("skip/skip_word.png", lambda lang: word_picture(word("skip", lang), 54, 16, 11, GOLD))
    add("skip/cx_db.png", panel_picture(300, 200))
    add("skip/cx_nl.png", doc(80, 100, icon_skip(40, 44, 30, GOLD)
                              + poly(star_points(66, 16, 10, 4.5), WHITE, INK, 1.5)
                              + poly(star_points(14, 82, 7, 3), WHITE, INK, 1.2)))

    # ------------------------------------------------------------------ loading
    add_loc("loading/l_db.png", lambda lang: loading_frame(lang))
    add("loading/l_jdt.png", loading_bar())
    add("loading/l_dbg.png", loading_background())
    add_loc("loading/l_text2.png", lambda lang: word_picture(word("continue", lang), 300, 30, 18))

    # ------------------------------------------------------------------ lobby
    add("lobby/bg.png", lobby_background())
    add("lobby/dt_db.png", top_bar())
    for p in (1, 2):
        pressed = p == 2
        add("lobby/tx_%d.png" % p, button(52, 52, "blue", pressed))
        add("lobby/lifebar%d.png" % p, life_bar(pressed))
        add("lobby/motobar%d.png" % p, button(100, 50, "orange", pressed))
        add("lobby/facebook%d.png" % p, button(100, 50, "blue", pressed, icon_people, icon_x=22))
        add("lobby/set%d.png" % p, button(48, 48, "grey", pressed, icon_gear))
        add("lobby/anniu%d.png" % p, button(150, 44, "green", pressed))
        add("lobby/cj_left_%d.png" % p, arrow_button(False, pressed))
        add("lobby/cj_right_%d.png" % p, arrow_button(True, pressed))
        add("lobby/xz_%d.png" % p, check_box(p == 2))
        add("shop/an_%d.png" % p, tab_button(pressed))
        add("shop/back_%d.png" % p, button(90, 34, "orange", pressed,
                                          lambda x, y, s: icon_arrow(x, y, s, False), icon_x=16))
        add("shop/start_%d.png" % p, button(130, 44, "green", pressed))
        add("shop/yq_%d.png" % p, button(200, 30, "blue", pressed))
        add("jr/j_more%d.png" % (p + 2), button(200, 32, "teal", pressed))
    add("lobby/anniu3.png", button(150, 44, "green", disabled=True))
    for name, pressed in (("message1", False), ("message2", True), ("message4", False)):
        add_loc("lobby/%s.png" % name,
                lambda lang, pressed=pressed, name=name: button(
                    100, 50, "blue", pressed, icon_envelope, icon_x=22,
                    disabled=(name == "message4")))
    add("lobby/message3.png", glow_picture(110, 60, "#fff27a"))
    add("lobby/littlelife.png", doc(16, 16, icon_heart(8, 8.5, 6.5)))
    add("lobby/ts_db.png", doc(24, 24, circle(12, 12, 10.5, "#e8412f", WHITE, 2)))
    # stagebar2 is an open stage at rest, stagebar1 the same pressed, stagebar3 a closed one.
    for i, (a, b) in enumerate(((True, False), (False, False), (False, True))):
        add("lobby/stagebar%d.png" % (i + 1), stage_bar(pressed=a, locked=b))
    for s in range(4):
        add("lobby/cj_slt_%d.png" % s, scene_thumb(s))
        add("lobby/cj_slt_%d_1.png" % s, scene_thumb(s, locked=True))
    add("lobby/cj_slt_4.png", unknown_thumb())
    add_loc("lobby/cj_stage_3.png", lambda lang: word_picture(word("stage", lang), 80, 28, 18, GOLD,
                                                              anchor="end"))
    add_loc("lobby/cj_stage_1.png", lambda lang: word_picture(word("stage", lang), 80, 28, 18,
                                                              "#aab0bd", anchor="end"))
    add("lobby/lock.png", doc(48, 56, icon_lock(24, 32, 20)))
    add("lobby/dian1.png", doc(10, 10, circle(5, 5, 4, GOLD, INK, 1.2)))
    add("lobby/dian2.png", doc(10, 10, circle(5, 5, 3.6, "#8c93a3", INK, 1, opacity=0.9)))
    add_loc("lobby/stageselect.png", lambda lang: title_picture(word("select_stage", lang)))
    add_loc("lobby/levelselect.png", lambda lang: title_picture(word("select_level", lang)))
    add("lobby/levelbigbar.png", panel_picture(440, 232))
    add("lobby/x.png", close_button(False))
    add("lobby/x_1.png", close_button(True))
    add("lobby/levelbar.png", level_button(60, 56, False, False))
    add("lobby/levelbar_1.png", level_button(60, 56, False, True))
    add("lobby/slevelbar.png", level_button(60, 56, True, False))
    add("lobby/slevelbar_1.png", level_button(60, 56, True, True))
    add("lobby/levelbar_xz.png", doc(60, 56, rect(3, 3, 54, 48, WHITE, 11, GOLD, 3, opacity=0.45)))
    add("lobby/star1.png", star_picture(18, True))
    add("lobby/star2.png", star_picture(18, False))
    add("lobby/lifebigbar.png", panel_picture(340, 280))
    add_loc("lobby/getlives.png", lambda lang: title_picture(word("get_lives", lang), 230, 40))
    add_loc("lobby/nomore.png", lambda lang: title_picture(word("no_lives", lang), 230, 40))
    add_loc("lobby/acceptlives.png", lambda lang: title_picture(word("accept_lives", lang), 230, 40))
    add_loc("lobby/sendlives.png", lambda lang: title_picture(word("send_lives", lang), 230, 40))
    add("lobby/jialife.png", doc(80, 56, icon_heart(34, 30, 20)
                                 + circle(60, 16, 11, "#5fe04a", INK, 2)
                                 + path("M54,16 L66,16 M60,10 L60,22", "none", WHITE, 3.2)))
    add("lobby/timebar.png", time_bar())
    add("lobby/faceicon.png", doc(28, 28, circle(14, 14, 13, "#1f6fd0", INK, 1.5)
                                  + icon_people(14, 14.5, 9)))
    add("lobby/weixin.png", doc(28, 28, icon_chat(14, 14, 12)))
    add("lobby/Lbar.png", row_bar(309, 55, "#3b4a78"))
    add("lobby/Lbar_1.png", row_bar(309, 55, "#33406a"))
    add("lobby/duihao.png", doc(24, 24, icon_check(12, 12, 9)))
    add("lobby/touxiang.png", default_avatar())
    add("lobby/s_light.png", glow_picture(136, 176))
    add("lobby/motobigbar1.png", entry_card(True))
    add("lobby/motorbigbar2.png", entry_card(False))
    add("lobby/sz_db.png", panel_picture(320, 240))
    add_loc("lobby/sz_name.png", lambda lang: title_picture(word("settings", lang), 180, 40))
    add_loc("lobby/sz_music.png", lambda lang: icon_word(icon_note, word("music", lang)))
    add_loc("lobby/sz_sound.png", lambda lang: icon_word(icon_speaker, word("sound", lang)))

    # ------------------------------------------------------------------ garage and leaderboard
    add("shop/shop_db.png", panel_picture(478, 290))
    add("shop/phb.png", panel_picture(460, 276))
    add("shop/bd_1.png", row_bar(412, 32, "#6b4fb0", GOLD))
    add("shop/bd_2.png", row_bar(412, 32, "#3b4a78"))
    add("shop/facebook.png", doc(24, 24, circle(12, 12, 11, "#1f6fd0", INK, 1.5)
                                 + icon_people(12, 12.5, 7.5)))

    # ------------------------------------------------------------------ common dialogs
    add("pop/j_db.png", panel_picture(300, 200))
    add_loc("pop/j_nr1.png", lambda lang: word_picture(word("locked", lang), 250, 30, 17))
    add_loc("pop/j_nr2.png", lambda lang: word_picture(word("clear_prev", lang), 210, 26, 15,
                                                       GOLD, anchor="start"))


def loading_frame(lang):
    w, h = 320, 44
    body = rect(2, 6, w - 4, h - 7, INK, 12, opacity=0.5)
    body += rect(2, 2, w - 4, h - 6, "#1c2140", 12, GOLD, 2.5)
    body += rect(8, 3, w - 16, 22, "none", 6, None)
    body += label(word("loading", lang), w / 2.0, 12, 14, GOLD, INK, max_width=200)
    body += rect(8, 3.5 + 20, w - 16, 16, "#0d1024", 7, "#5b6fa8", 1.5)
    return doc(w, h, body)


def loading_bar():
    w, h = 300, 14
    gid = uid("lj")
    defs = lin_grad(gid, "#b9ff6a", "#2f9a2c")
    body = rect(0.5, 0.5, w - 1, h - 1, "url(#%s)" % gid, 6)
    body += rect(3, 2, w - 6, 4, WHITE, 2, opacity=0.45)
    return doc(w, h, body, defs)


def loading_background():
    w, h = 640, 360
    c = SCENES[0]
    gid = uid("ld")
    defs = lin_grad(gid, "#2b5fc8", "#9fe0ff")
    body = rect(0, 0, w, h, "url(#%s)" % gid)
    rg = uid("lr")
    defs += rad_grad(rg, "#ffffff", "#ffffff", 0.5, 0.5, 0.5, 0.55, 0.0)
    body += circle(320, 120, 260, "url(#%s)" % rg)
    for i in range(16):
        a = math.radians(i * 22.5)
        body += poly([(320, 120), (320 + 700 * math.cos(a - 0.06), 120 + 700 * math.sin(a - 0.06)),
                      (320 + 700 * math.cos(a + 0.06), 120 + 700 * math.sin(a + 0.06))], WHITE,
                     opacity=0.07)
    body += path("M0,270 Q160,220 320,260 T640,240 L640,360 L0,360 Z", c["near"], INK, 2)
    body += path("M0,300 Q200,280 380,300 T640,295 L640,360 L0,360 Z", c["near2"])
    body += bike_space(whole_bike(1), -36, 36, 2.6)
    body += group(bike_space(whole_bike(6), -36, 36, 2.2), "translate(440,170) rotate(-12)")
    body += group(bike_space(whole_bike(1), -36, 36, 2.6), "translate(60,160) rotate(6)")
    # Logo.
    body += label("VELORAK", 322, 86, 74, "#ffcf3a", INK, 9, italic=True)
    body += label("VELORAK", 320, 82, 74, "#ffe27a", INK, 6, italic=True)
    body += path("M170,112 L470,112", "none", "#e8412f", 6)
    return doc(w, h, body, defs)


def lobby_background():
    w, h = 640, 360
    gid = uid("lo")
    defs = lin_grad(gid, "#1c2b5a", "#4a73c8")
    body = rect(0, 0, w, h, "url(#%s)" % gid)
    # Garage wall with a window strip and checkered floor.
    for i in range(9):
        body += rect(i * 80 - 10, 60, 64, 160, "#2a3a72", 8, "#3b4f8f", 2, opacity=0.8)
    rg = uid("lg")
    defs += rad_grad(rg, "#fff6b0", "#fff6b0", 0.5, 0.3, 0.6, 0.3, 0.0)
    body += ellipse(320, 120, 320, 160, "url(#%s)" % rg)
    body += rect(0, 250, w, 110, "#1a1f3a")
    for row in range(5):
        for col in range(17):
            if (row + col) % 2 == 0:
                x = col * 40 - (row * 6)
                body += rect(x, 250 + row * 22, 40, 22, "#262d52")
    body += rect(0, 248, w, 4, GOLD, opacity=0.8)
    return doc(w, h, body, defs)


def top_bar():
    w, h = 480, 60
    gid = uid("tb")
    defs = lin_grad(gid, "#3b4a78", "#1c2140")
    body = rect(0, 0, w, h - 4, "url(#%s)" % gid)
    body += rect(0, h - 6, w, 3, GOLD)
    body += rect(0, h - 3, w, 3, INK, opacity=0.5)
    return doc(w, h, body, defs)


def life_bar(pressed):
    w, h = 140, 50
    defs, body, mid = button_face(w, h, "red", pressed)
    body += rect(6, mid + 4, w - 12, 14, "#1c2140", 6, INK, 1, opacity=0.6)
    return doc(w, h, body, defs)


def arrow_button(right, pressed):
    w, h = 30, 56
    defs, body, mid = button_face(w, h, "orange", pressed, rx=10)
    body += icon_arrow(w / 2.0, mid, 10, right)
    return doc(w, h, body, defs)


def check_box(on):
    body = rect(3, 3, 26, 26, "#f4f6fa", 6, INK, 2.5)
    body += rect(6, 6, 20, 7, "#c9ced8", 3, opacity=0.6)
    if on:
        body += icon_check(17, 15, 10)
    return doc(32, 32, body)


def tab_button(pressed):
    w, h = 104, 34
    colour = "orange" if pressed else "grey"
    defs, body, mid = button_face(w, h, colour, pressed)
    return doc(w, h, body, defs)


def close_button(pressed):
    defs, body, mid = button_face(40, 40, "red", pressed, rx=18)
    body += icon_cross(20, mid, 7)
    return doc(40, 40, body, defs)


def stage_bar(pressed, locked):
    w, h = 140, 210
    top, bottom = ("#6fd0ff", "#2a78d0") if not locked else ("#9aa1b0", "#5b606e")
    if pressed:
        top, bottom = "#4fb0ef", "#1f5fb0"
    gid = uid("sb")
    defs = lin_grad(gid, top, bottom)
    y0 = 3 if pressed else 1
    body = "" if pressed else rect(3, 6, w - 6, h - 7, INK, 18, opacity=0.45)
    body += rect(2, y0 + 1, w - 4, h - 8, "url(#%s)" % gid, 18, INK, 3)
    body += rect(8, y0 + 6, w - 16, 30, WHITE, 12, opacity=0.22)
    body += rect(10, 30, w - 20, 40, "#1c2140", 10, opacity=0.35)
    return doc(w, h, body, defs)


def time_bar():
    w, h = 220, 34
    body = rect(2, 2, w - 4, h - 4, "#fff3c9", 14, GOLD_DARK, 2.5)
    body += rect(6, 5, w - 12, 8, WHITE, 4, opacity=0.6)
    return doc(w, h, body)


def row_bar(w, h, colour, edge=None):
    body = rect(2, 2, w - 4, h - 4, colour, 10, edge or "#5b6fa8", 2)
    body += rect(6, 4, w - 12, (h - 8) * 0.4, WHITE, 6, opacity=0.12)
    return doc(w, h, body)


def default_avatar():
    body = circle(20, 20, 18, "#8c93a3", INK, 2)
    body += circle(20, 16, 7, "#e8ecf2")
    body += path("M8,33 Q20,20 32,33 Q26,38 20,38 Q14,38 8,33 Z", "#e8ecf2")
    return doc(40, 40, body)


def entry_card(chosen):
    w, h = 130, 200
    top, bottom = ("#ffe27a", "#f0a020") if chosen else ("#5b6fa8", "#33406e")
    gid = uid("ec")
    defs = lin_grad(gid, top, bottom)
    body = rect(3, 5, w - 6, h - 6, INK, 16, opacity=0.45)
    body += rect(2, 2, w - 4, h - 6, "url(#%s)" % gid, 16, INK, 2.5)
    body += rect(8, 34, w - 16, 76, "#1c2140", 10, opacity=0.45)
    if chosen:
        body += icon_check(w - 18, 20, 8)
    return doc(w, h, body, defs)


def icon_word(icon, text):
    w, h = 100, 30
    body = icon(14, 15, 10)
    body += label(text, 30, 15, 17, WHITE, INK, anchor="start", max_width=66)
    return doc(w, h, body)
