#version 440
// The silk video's grade on the GPU, the same arithmetic as SilkGrade::gradeImage: the frame's grey
// level (Rec. 709 luma of its sRGB values) picks a colour between two of the ramp's 256 entries, each
// entry the ground and the stops (sRGB) mixed at t^1.35 and taken to linear light; the veil is laid
// over it in linear light, denser toward the bottom; the result goes out in sRGB.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float stopCount;     // ground and stops, 2...9
    float veilTop;       // the veil's alpha at the top edge
    float veilBottom;    // and at the bottom edge
    vec4 veilColour;     // linear light
    vec4 s0;             // the ground, sRGB
    vec4 s1;
    vec4 s2;
    vec4 s3;
    vec4 s4;
    vec4 s5;
    vec4 s6;
    vec4 s7;
    vec4 s8;
};
layout(binding = 1) uniform sampler2D source;

vec3 stopAt(int k)
{
    if (k <= 0) return s0.rgb;
    if (k == 1) return s1.rgb;
    if (k == 2) return s2.rgb;
    if (k == 3) return s3.rgb;
    if (k == 4) return s4.rgb;
    if (k == 5) return s5.rgb;
    if (k == 6) return s6.rgb;
    if (k == 7) return s7.rgb;
    return s8.rgb;
}

vec3 toLinear(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 toSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 entry(float i)
{
    float n = stopCount;
    float t = clamp((i / 255.0 - 0.24) / 0.74, 0.0, 1.0);
    float f = pow(t, 1.35) * (n - 1.0);
    float k = min(floor(f), n - 2.0);
    return toLinear(mix(stopAt(int(k)), stopAt(int(k) + 1), f - k));
}

void main()
{
    vec3 p = texture(source, qt_TexCoord0).rgb;
    // The bytes' luma, as the processor computes it from 0...255 values.
    float pos = dot(floor(p * 255.0 + 0.5), vec3(0.2126, 0.7152, 0.0722));
    float k = min(floor(pos), 254.0);
    vec3 colour = mix(entry(k), entry(k + 1.0), min(pos - k, 1.0));
    float a = mix(veilTop, veilBottom, qt_TexCoord0.y);
    colour = colour * (1.0 - a) + veilColour.rgb * a;
    fragColor = vec4(toSrgb(colour), 1.0) * qt_Opacity;
}
