#!/usr/bin/env python3
"""Writes the monochrome symbol set to resources/symbols/ (one 24 x 24 SVG per symbol name).

The symbols are drawn in black and tinted when painted, so only their shape matters. Knock-outs are made
with the even-odd fill rule, because the SVG profile Qt reads has neither masks nor clipping.
Run it again after changing a drawing: python3 scripts/draw-symbols.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'symbols')
STROKE = 'fill="none" stroke="#000" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"'
FILL = 'fill="#000" fill-rule="evenodd"'


def svg(*parts):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">'
            + ''.join(parts) + '</svg>\n')


def s(d):
    return f'<path {STROKE} d="{d}"/>'


def f(d):
    return f'<path {FILL} d="{d}"/>'


def circle(cx, cy, r):
    return f'M{cx - r},{cy} a{r},{r} 0 1,0 {2 * r},0 a{r},{r} 0 1,0 {-2 * r},0 Z'


def rrect(x, y, w, h, r):
    return (f'M{x + r},{y} H{x + w - r} A{r},{r} 0 0 1 {x + w},{y + r} V{y + h - r} '
            f'A{r},{r} 0 0 1 {x + w - r},{y + h} H{x + r} A{r},{r} 0 0 1 {x},{y + h - r} V{y + r} '
            f'A{r},{r} 0 0 1 {x + r},{y} Z')


def poly(points):
    return 'M' + ' L'.join(f'{x:.2f},{y:.2f}' for x, y in points) + ' Z'


def thick(points, width):
    """The outline of a polyline `width` wide, mitred at its joints, as one polygon."""
    h = width / 2
    left, right = [], []
    for i, (x, y) in enumerate(points):
        normals = []
        if i > 0:
            px, py = points[i - 1]
            d = math.hypot(x - px, y - py)
            normals.append(((y - py) / d, -(x - px) / d))
        if i < len(points) - 1:
            nx, ny = points[i + 1]
            d = math.hypot(nx - x, ny - y)
            normals.append(((ny - y) / d, -(nx - x) / d))
        ax = sum(n[0] for n in normals) / len(normals)
        ay = sum(n[1] for n in normals) / len(normals)
        scale = h / max(0.3, ax * normals[0][0] + ay * normals[0][1])
        left.append((x + ax * scale, y + ay * scale))
        right.append((x - ax * scale, y - ay * scale))
    return poly(left + right[::-1])


def cross(cx, cy, arm, width):
    """An x of two diagonal bars as one polygon, so a knock-out of it has no filled centre."""
    a, h = arm, width / 2
    plus = [(-h, -a), (h, -a), (h, -h), (a, -h), (a, h), (h, h), (h, a), (-h, a), (-h, h), (-a, h), (-a, -h),
            (-h, -h)]
    c = math.cos(math.pi / 4)
    return poly([(cx + (x - y) * c, cy + (x + y) * c) for x, y in plus])


def check(cx, cy, size, width):
    return thick([(cx - size, cy), (cx - size * 0.3, cy + size * 0.7), (cx + size, cy - size * 0.75)], width)


SHIELD = 'M12,2.8 L19.5,5.6 V11.2 C19.5,15.8 16.4,19.3 12,21.2 C7.6,19.3 4.5,15.8 4.5,11.2 V5.6 Z'
TRIANGLE = 'M12,2.8 L22,20.2 H2 Z'
HAND = ('M8.2,12.2 V5.4 a1.3,1.3 0 0 1 2.6,0 V11 V3.9 a1.3,1.3 0 0 1 2.6,0 V11 V4.8 a1.3,1.3 0 0 1 2.6,0 '
        'V11.6 V7.4 a1.3,1.3 0 0 1 2.6,0 V14.2 C18.6,18.4 16.2,21 12.6,21 C9.9,21 8.6,19.8 7.2,17.6 '
        'L4.4,13.2 a1.3,1.3 0 0 1 2.1,-1.5 Z')
GEAR_TEETH = 8

SYMBOLS = {
    # The application's own mark, for the tray.
    'terminal.fill': svg(f(rrect(2, 4, 20, 16, 3.2) + ' ' + thick([(6, 8.6), (9.6, 12), (6, 15.4)], 1.9) + ' '
                           + rrect(11.5, 14.4, 6, 1.9, 0.9))),
    'terminal': svg(s(rrect(2.5, 4.5, 19, 15, 3)), s('M6.5,9 L9.5,12 L6.5,15'), s('M12,15 H17')),
    'apple.terminal': svg(s(rrect(3.5, 2.5, 17, 19, 3.5)), s('M7.5,8.5 L10.5,11 L7.5,13.5'), s('M12,13.5 H16')),
    'flame': svg(s('M12,21.2 C7.9,21.2 5.4,18.4 5.4,15 C5.4,10.6 9.6,8.8 10,3 C13.6,5.2 14.2,8.4 13.6,10.6 '
                   'C14.8,10 15.6,8.8 15.8,7.6 C17.6,9.4 18.6,12 18.6,14.6 C18.6,18.4 16,21.2 12,21.2 Z'),
                 s('M12,21.2 C10.2,21.2 9.2,19.9 9.2,18.4 C9.2,16.4 11,15.6 11.6,13.6 C13.6,14.8 14.8,16.6 '
                   '14.8,18.4 C14.8,19.9 13.7,21.2 12,21.2 Z')),
    'cat': svg(s('M5,9.5 L4.8,3.6 L9.2,6.8 C10.9,6.3 13.1,6.3 14.8,6.8 L19.2,3.6 L19,9.5 C20,10.9 20.5,12.4 '
                 '20.5,14 C20.5,18.2 16.7,20.5 12,20.5 C7.3,20.5 3.5,18.2 3.5,14 C3.5,12.4 4,10.9 5,9.5 Z'),
               f(circle(9, 13, 1.2) + ' ' + circle(15, 13, 1.2)), s('M11,16.2 L12,17 L13,16.2')),
    'rectangle.split.3x1': svg(s(rrect(2.5, 4.5, 19, 15, 2.5)), s('M8.8,4.5 V19.5 M15.2,4.5 V19.5')),
    'rectangle.split.2x2': svg(s(rrect(2.5, 4.5, 19, 15, 2.5)), s('M12,4.5 V19.5 M2.5,12 H21.5')),
    'bolt.fill': svg(f('M13.6,1.8 L4.6,13.4 H11.2 L10.2,22.2 L19.4,10.4 H12.8 Z')),
    'plus.rectangle.on.rectangle': svg(s('M6.5,6.5 V4.8 a2.3,2.3 0 0 1 2.3,-2.3 H19.2 a2.3,2.3 0 0 1 2.3,2.3 '
                                         'V13.2 a2.3,2.3 0 0 1 -2.3,2.3 H17.5'),
                                       s(rrect(2.5, 8.5, 15, 13, 2.3)), s('M10,12 V18 M7,15 H13')),
    'macwindow.badge.plus': svg(s('M21.5,11 V7 a2.5,2.5 0 0 0 -2.5,-2.5 H5 a2.5,2.5 0 0 0 -2.5,2.5 V17 '
                                  'a2.5,2.5 0 0 0 2.5,2.5 H12'), s('M2.5,8.8 H21.5'), s('M18.5,14 V21 M15,17.5 H22')),
    'macwindow': svg(s(rrect(2.5, 4.5, 19, 15, 2.5)), s('M2.5,8.8 H21.5'),
                     f(circle(5.3, 6.65, 0.75) + ' ' + circle(7.7, 6.65, 0.75))),
    'checkmark.circle.fill': svg(f(circle(12, 12, 10) + ' ' + check(12, 12.2, 4.6, 2.2))),
    'checkmark.circle': svg(s(circle(12, 12, 9.2)), s('M7.6,12.3 L10.6,15.3 L16.4,8.9')),
    'checkmark': svg(s('M4.5,12.6 L9.5,17.6 L19.5,6.6')),
    'exclamationmark.shield': svg(s(SHIELD), s('M12,7.6 V12.6'), f(circle(12, 15.8, 1.1))),
    'exclamationmark.shield.fill': svg(f(SHIELD + ' ' + rrect(11, 6.8, 2, 7, 1) + ' ' + circle(12, 16.4, 1.2))),
    'exclamationmark.triangle.fill': svg(f('M10.3,3.8 a2,2 0 0 1 3.4,0 L21.6,17.6 a2,2 0 0 1 -1.7,3 H4.1 '
                                           'a2,2 0 0 1 -1.7,-3 Z ' + rrect(11, 8.2, 2, 6.6, 1) + ' '
                                           + circle(12, 17.4, 1.2))),
    'arrow.triangle.branch': svg(s('M6,3.5 V20.5'), s('M6,13 C6,9.5 8.5,8.2 12,8.2 H18.5'),
                                 s('M15.5,5.2 L18.5,8.2 L15.5,11.2')),
    'chevron.right': svg(s('M9,4.5 L16.5,12 L9,19.5')),
    'chevron.left': svg(s('M15,4.5 L7.5,12 L15,19.5')),
    'chevron.up': svg(s('M4.5,15.5 L12,8 L19.5,15.5')),
    'chevron.down': svg(s('M4.5,8.5 L12,16 L19.5,8.5')),
    'pencil': svg(s('M15.2,4.6 L19.4,8.8 L8.6,19.6 L3.6,20.4 L4.4,15.4 Z'), s('M13,6.8 L17.2,11')),
    'trash': svg(s('M3.5,6 H20.5'), s('M9,6 V4.2 a1.2,1.2 0 0 1 1.2,-1.2 H13.8 a1.2,1.2 0 0 1 1.2,1.2 V6'),
                 s('M5.5,6 L6.6,19.4 a1.8,1.8 0 0 0 1.8,1.6 H15.6 a1.8,1.8 0 0 0 1.8,-1.6 L18.5,6'),
                 s('M10,10 V17 M14,10 V17')),
    'folder': svg(s('M2.5,7 V17.6 a2,2 0 0 0 2,2 H19.5 a2,2 0 0 0 2,-2 V9.4 a2,2 0 0 0 -2,-2 H11.6 '
                    'L9.6,5 a1.6,1.6 0 0 0 -1.2,-0.5 H4.5 a2,2 0 0 0 -2,2 Z')),
    'play.fill': svg(f('M7,3.6 a1.2,1.2 0 0 1 1.8,-1 L20.2,10.9 a1.3,1.3 0 0 1 0,2.2 L8.8,21.4 '
                       'a1.2,1.2 0 0 1 -1.8,-1 Z')),
    'link': svg(s('M10.2,13.8 a4,4 0 0 0 5.7,0 L19.4,10.3 a4,4 0 0 0 -5.7,-5.7 L12.3,6'),
                s('M13.8,10.2 a4,4 0 0 0 -5.7,0 L4.6,13.7 a4,4 0 0 0 5.7,5.7 L11.7,18')),
    'play.square.stack': svg(s(rrect(2.5, 6.5, 15, 15, 2.5)), s('M6.5,3.5 H18 a2.5,2.5 0 0 1 2.5,2.5 V17.5'),
                             f('M8.2,10.4 V17.6 L14.4,14 Z')),
    'plus.square.on.square': svg(s('M6.5,6.5 V4.8 a2.3,2.3 0 0 1 2.3,-2.3 H19.2 a2.3,2.3 0 0 1 2.3,2.3 V15.2 '
                                   'a2.3,2.3 0 0 1 -2.3,2.3 H17.5'), s(rrect(2.5, 6.5, 15, 15, 2.3)),
                                 s('M10,10.5 V17.5 M6.5,14 H13.5')),
    'arrow.up': svg(s('M12,20.5 V3.8'), s('M5.5,10.2 L12,3.7 L18.5,10.2')),
    'arrow.down': svg(s('M12,3.5 V20.2'), s('M5.5,13.8 L12,20.3 L18.5,13.8')),
    'magnifyingglass': svg(s(circle(10.2, 10.2, 6.7)), s('M15.2,15.2 L20.8,20.8')),
    'xmark.circle.fill': svg(f(circle(12, 12, 10) + ' ' + cross(12, 12, 5, 2.1))),
    'xmark': svg(s('M5.5,5.5 L18.5,18.5 M18.5,5.5 L5.5,18.5')),
    'plus': svg(s('M12,4 V20 M4,12 H20')),
    'power': svg(s('M12,2.8 V11.6'), s('M7,5.6 A8.2,8.2 0 1 0 17,5.6')),
    'shippingbox': svg(s('M12,2.6 L20.5,7 V17 L12,21.4 L3.5,17 V7 Z'), s('M3.5,7 L12,11.4 L20.5,7 M12,11.4 V21.4'),
                       s('M7.8,4.8 L16.2,9.2')),
    'menubar.arrow.up.rectangle': svg(s(rrect(2.5, 3.5, 19, 17, 2.5)), s('M2.5,7.5 H21.5'),
                                      s('M12,17.5 V11 M9,13.8 L12,10.8 L15,13.8')),
    'menubar.rectangle': svg(s(rrect(2.5, 3.5, 19, 17, 2.5)), s('M2.5,7.5 H21.5')),
    'hand.raised': svg(s(HAND)),
    'hand.raised.fill': svg(f(HAND)),
    'doc.on.doc': svg(s(rrect(8.5, 7.5, 12, 14, 2)), s('M15.5,7.5 V4.5 a2,2 0 0 0 -2,-2 H5.5 a2,2 0 0 0 -2,2 '
                                                        'V14.5 a2,2 0 0 0 2,2 H8.5')),
    'doc.text': svg(s('M14,2.5 H7 a2,2 0 0 0 -2,2 V19.5 a2,2 0 0 0 2,2 H17 a2,2 0 0 0 2,-2 V7.5 Z'),
                    s('M14,2.5 V7.5 H19'), s('M8.5,12 H15.5 M8.5,15 H15.5 M8.5,18 H13')),
    'lock.shield': svg(s(SHIELD), s(rrect(8.8, 11, 6.4, 5, 1)), s('M10.2,11 V9.6 a1.8,1.8 0 0 1 3.6,0 V11')),
    'accessibility': svg(s(circle(12, 12, 9.5)), f(circle(12, 7.4, 1.4)), s('M7.5,10.2 L12,11 L16.5,10.2'),
                         s('M12,11 V14 L9.6,17.6 M12,14 L14.4,17.6')),
    'icloud': svg(s('M7,19 a4.5,4.5 0 0 1 -0.6,-8.96 A6,6 0 0 1 17.8,9.2 a4.9,4.9 0 0 1 -0.3,9.8 Z')),
    'square.and.arrow.up': svg(s('M8,9 H6.5 a2,2 0 0 0 -2,2 V19.5 a2,2 0 0 0 2,2 H17.5 a2,2 0 0 0 2,-2 V11 '
                                 'a2,2 0 0 0 -2,-2 H16'), s('M12,15 V2.8 M8.5,6.2 L12,2.7 L15.5,6.2')),
    'square.and.arrow.down': svg(s('M8,9 H6.5 a2,2 0 0 0 -2,2 V19.5 a2,2 0 0 0 2,2 H17.5 a2,2 0 0 0 2,-2 V11 '
                                   'a2,2 0 0 0 -2,-2 H16'), s('M12,2.8 V15 M8.5,11.6 L12,15.1 L15.5,11.6')),
    'hammer': svg(s('M13.2,9.6 L4.2,18.6 a1.6,1.6 0 0 0 2.2,2.2 L15.4,11.8'),
                  s('M10.6,5.6 L14.6,2.8 L21.2,9.4 L18.6,12 L16.8,10.2 L14.4,12.6 L11.4,9.6 L13.2,7.8 Z')),
    'network': svg(s(circle(12, 12, 9.5)), s('M2.5,12 H21.5'),
                   s('M12,2.5 C9.2,5.2 8,8.6 8,12 C8,15.4 9.2,18.8 12,21.5 C14.8,18.8 16,15.4 16,12 C16,8.6 14.8,5.2 '
                     '12,2.5 Z')),
    'server.rack': svg(s(rrect(3, 3.5, 18, 7, 2)), s(rrect(3, 13.5, 18, 7, 2)),
                       f(circle(7, 7, 1) + ' ' + circle(7, 17, 1)), s('M11,7 H17 M11,17 H17')),
    'wrench.and.screwdriver': svg(s('M14.4,3.2 a4.6,4.6 0 0 0 -3.6,6.1 L3.6,16.5 a2,2 0 0 0 2.8,2.8 L13.6,12.1 '
                                    'a4.6,4.6 0 0 0 6.1,-3.6 L16.9,11.3 L14.4,10.5 L13.6,8 Z'),
                                  s('M13.8,15 L19.6,20.8 M17.2,14 L20.6,17.4 M12.5,16.3 L15.9,19.7')),
    'sparkles': svg(f('M10,2.5 C10.7,7 12.5,8.8 17,9.5 C12.5,10.2 10.7,12 10,16.5 C9.3,12 7.5,10.2 3,9.5 '
                      'C7.5,8.8 9.3,7 10,2.5 Z M18,13.5 C18.4,15.7 19.3,16.6 21.5,17 C19.3,17.4 18.4,18.3 18,20.5 '
                      'C17.6,18.3 16.7,17.4 14.5,17 C16.7,16.6 17.6,15.7 18,13.5 Z')),
    # Stands in for any name the set does not hold.
    'questionmark.square.dashed': svg(f'<path fill="none" stroke="#000" stroke-width="1.8" stroke-dasharray="3,2.4" '
                                      f'd="{rrect(3, 3, 18, 18, 3)}"/>',
                                      s('M9.4,9.6 a2.6,2.6 0 1 1 3.6,2.4 C12.3,12.3 12,12.9 12,13.8'),
                                      f(circle(12, 16.8, 1.1))),
}


def gear():
    teeth = []
    for i in range(GEAR_TEETH):
        a = 2 * math.pi * i / GEAR_TEETH
        for da, r in ((-0.2, 7.2), (-0.13, 10), (0.13, 10), (0.2, 7.2)):
            teeth.append((12 + r * math.cos(a + da), 12 + r * math.sin(a + da)))
    return svg(s(poly(teeth)), s(circle(12, 12, 3.2)))


SYMBOLS['gearshape'] = gear()

if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(SYMBOLS.items()):
        with open(os.path.join(OUT, name + '.svg'), 'w') as out:
            out.write(text)
    print(len(SYMBOLS), 'symbols')
