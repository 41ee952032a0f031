#version 440
// The first run's light: six sources on the strip of pages (beams and a round glow), the pointer's
// halo and tail, a moving haze and dust that shows only where light falls; tone mapped, dithered
// where lit, and premultiplied with alpha equal to the brightest channel so that it adds over what lies
// beneath. Deterministic: the same parameters give the same picture.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 frame;   // drawable width and height in pixels, time in seconds, scroll offset in points
    vec4 look;    // pixels per point, then unused
    vec4 l0; vec4 l1; vec4 l2; vec4 l3; vec4 l4; vec4 l5;   // x, y, intensity, radius
    vec4 d0; vec4 d1; vec4 d2; vec4 d3; vec4 d4; vec4 d5;   // direction, cone, hue, 0
    vec4 c0;      // violet
    vec4 c1;      // pink
    vec4 c2;      // ice
    vec4 t0; vec4 t1; vec4 t2; vec4 t3; vec4 t4; vec4 t5; vec4 t6; vec4 t7;   // pointer lights
};

float hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float vnoise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}

float fbm(vec2 p)
{
    float sum = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amplitude * vnoise(p);
        p = 2.03 * p + vec2(17.1, 3.7);
        amplitude *= 0.5;
    }
    return sum;
}

float dust(vec2 p, float sc, float sp, float t)
{
    p.y += t * sp;
    vec2 g = p / sc;
    vec2 id = floor(g);
    vec2 f = fract(g) - 0.5;
    float h = hash(id);
    vec2 o = (vec2(hash(id + 3.1), hash(id + 7.7)) - 0.5) * 0.55 + vec2(sin(0.35 * t + 6.28 * h), cos(0.28 * t + 9.0 * h)) * 0.12;
    float dist = length(f - o);
    float twinkle = 0.45 + 0.55 * sin(t * (0.5 + 1.3 * h) + 20.0 * h);
    return h >= 0.62 ? (1.0 - smoothstep(0.0, 0.05, dist)) * twinkle : 0.0;
}

vec4 sourceL(int i)
{
    if (i == 0) return l0;
    if (i == 1) return l1;
    if (i == 2) return l2;
    if (i == 3) return l3;
    if (i == 4) return l4;
    return l5;
}

vec4 sourceD(int i)
{
    if (i == 0) return d0;
    if (i == 1) return d1;
    if (i == 2) return d2;
    if (i == 3) return d3;
    if (i == 4) return d4;
    return d5;
}

vec4 pointerT(int i)
{
    if (i == 0) return t0;
    if (i == 1) return t1;
    if (i == 2) return t2;
    if (i == 3) return t3;
    if (i == 4) return t4;
    if (i == 5) return t5;
    if (i == 6) return t6;
    return t7;
}

void main()
{
    float t = frame.z;
    vec2 P = qt_TexCoord0 * frame.xy;          // pixels, origin top left
    vec2 px = P / look.x;                      // window points
    vec2 pd = vec2(px.x, px.y + frame.w);      // page points
    float haze = 0.62 + 0.78 * fbm(pd * 0.0026 + vec2(0.012 * t, -0.02 * t));
    vec3 sum = vec3(0.0);
    float lit = 0.0;
    for (int i = 0; i < 6; ++i) {
        vec4 L = sourceL(i);
        vec4 D = sourceD(i);
        if (L.z < 0.004)
            continue;
        vec2 d = pd - L.xy;
        float r = length(d) + 1.0;
        float I;
        if (D.y > 0.0) {
            float a = atan(d.x, d.y) - D.x;
            a = mod(a + 3.14159, 6.28318) - 3.14159;
            float w = fbm(vec2(7.0 * a, 0.0011 * r - 0.035 * t));
            a += (w - 0.5) * 0.3 * D.y * 2.2;
            float core = pow(1.0 - smoothstep(0.0, D.y, abs(a)), 1.7);
            float rays = 0.42 + 0.8 * pow(vnoise(vec2(a * (44.0 / D.y) * 0.3 + 0.03 * t, 0.0009 * r)), 1.4);
            float fall = 0.9 * exp(-r / L.w) + 0.22 * exp(-r / (2.4 * L.w));
            I = core * rays * fall * haze + 0.8 * exp(-r / (0.07 * L.w));
        } else {
            I = exp(-r / L.w) * (0.55 + 0.9 * fbm(pd * 0.0032 + vec2(0.03 * t, 0.02 * t)));
        }
        I *= L.z * 0.95;
        float k1 = clamp(2.0 * D.z - 1.0, 0.0, 1.0);
        float k2 = clamp(2.0 * D.z, 0.0, 1.0) * (1.0 - k1);
        vec3 c = mix(mix(c0.rgb, c2.rgb, k1), c1.rgb, k2);
        c = mix(c, vec3(1.0, 0.95, 1.0), smoothstep(0.9, 2.4, I));
        sum += c * I;
        lit += I;
    }
    float pg = 0.0;
    for (int i = 0; i < 8; ++i) {
        vec4 T = pointerT(i);
        if (T.z < 0.003)
            continue;
        float r = length(px - T.xy) + 1.0;
        pg += T.z * (0.9 * exp(-r / T.w) + 0.16 * exp(-r / (3.2 * T.w)));
    }
    vec3 pc = mix(mix(c0.rgb, c1.rgb, 0.55), vec3(1.0, 0.96, 1.0), clamp(0.8 * pg, 0.0, 1.0) * 0.7);
    sum += pc * pg;
    lit += 0.7 * pg;
    float dm = dust(pd, 64.0, 5.0, t) + 0.8 * dust(pd + 41.0, 118.0, 9.0, t) + 0.6 * dust(pd + 97.0, 34.0, 3.0, t);
    sum += vec3(0.95, 0.85, 1.0) * dm * clamp(1.4 * lit, 0.0, 1.0) * 1.05;
    vec3 colour = 1.0 - exp(-1.15 * sum);
    if (max(colour.r, max(colour.g, colour.b)) >= 0.002)
        colour = clamp(colour + (hash(P + fract(t)) - 0.5) / 220.0, 0.0, 1.0);
    float alpha = max(colour.r, max(colour.g, colour.b));
    fragColor = vec4(colour, alpha) * qt_Opacity;
}
