#version 120
// Morph vertex program: blends each vertex between two shapes by `factor` and lights it.
// Inputs: FromPos = gl_Vertex, ToPos = texture coordinates of unit 0, FromColor = gl_Color,
// FromNormal = gl_Normal, ToNormal = texture coordinates of unit 1.
// Outputs: WarpPos = gl_Position, WarpColor = gl_FrontColor, WarpNormal = gl_TexCoord[0] (eye space).
// The lighting runs in eye space: the position through ModelView, the normal through ModelViewIT, and the
// light at LightVec + (eyeVec, 1) in eye coordinates (by default just behind the eye). A surface seen from
// behind is lit as its other side, as two-sided lighting does.

uniform float factor;
uniform mat4 ModelViewProj;
uniform mat4 ModelViewIT;
uniform mat4 ModelView;
uniform vec4 LightVec;
uniform vec3 eyeVec;

// A zero vector stays zero: normalize would give NaN where the light lies straight behind a vertex.
vec3 SafeNormalize(vec3 v)
{
    float n = length(v);
    return n > 0.0 ? v / n : vec3(0.0);
}

void main()
{
    vec4 fromPos = gl_Vertex;
    vec4 toPos = gl_MultiTexCoord0;
    vec4 fromColor = gl_Color;
    vec3 fromNormal = SafeNormalize(gl_Normal);
    vec3 toNormal = SafeNormalize(gl_MultiTexCoord1.xyz);

    fromPos.xyz = toPos.xyz * factor + fromPos.xyz * (1.0 - factor);
    fromPos.w = 1.0;
    gl_Position = ModelViewProj * fromPos;

    vec4 normal = vec4(toNormal * factor + fromNormal * (1.0 - factor), 0.0);
    vec3 N = SafeNormalize((ModelViewIT * normal).xyz);
    gl_TexCoord[0] = vec4(N, 1.0);

    vec3 diffuse = vec3(0.92, 0.88, 0.77);
    vec3 specular = vec3(1.0, 1.0, 1.0);
    vec3 P = (ModelView * fromPos).xyz;
    vec3 lightPosition = LightVec.xyz + eyeVec;
    vec3 L = SafeNormalize(lightPosition - P);
    vec3 H = SafeNormalize(L + eyeVec);
    float NdotL = dot(N, L);
    if (NdotL < 0.0)
    {
        N = -N;
        NdotL = -NdotL;
    }
    float NdotH = dot(N, H);
    float d = max(NdotL, 0.0);
    float s = NdotH < 0.0 ? 0.0 : pow(NdotH, 1.05);
    gl_FrontColor.rgb = 0.1 * diffuse + 0.6 * d * diffuse + 0.3 * s * specular;
    gl_FrontColor.a = fromColor.a;
}
